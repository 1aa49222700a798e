/*
 * Handles the buttons of the privacy dialog: accepting records the choice in the player's progress
 * and hides the panel, quitting closes the application, and two links open design-data URLs. Each
 * handler that needs a manager injects dependencies on demand and still copes when the manager
 * stays null.
 */
#include "game/services/PrivacyPanelLogic.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/util/UtilsCommon.h"

namespace drift {

using engine::Log;

DI_DEFINE_DEPENDENCIES(PrivacyPanelLogic, DI::Injectable, dbManager, gdManager)

void PrivacyPanelLogic::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

void PrivacyPanelLogic::OnAccepButtonClick() {
    if (!gdManager) InjectDependencies();
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    if (progress) {
        // Set before saving, so the acceptance is part of what gets written.
        progress->policyAccepted = true;
        progress->SaveUserDataLocalAndOnCloud();
    } else {
        // Without progress there is nowhere to record it; the dialog simply comes back next start.
        Log::Error("PrivacyPanel: no player progress to record the acceptance in");
    }
    // Runs on both paths, so a player whose choice could not be recorded is not stuck behind the
    // dialog.
    UtilsCommon::SafeCall(hidePanel);
}

void PrivacyPanelLogic::OnQuitButtonClick() {
    if (!gdManager) InjectDependencies();
    // Prefers the manager's own shutdown; the direct platform quit keeps the button working
    // without it.
    if (gdManager)
        gdManager->CloseApplication();
    else
        engine::Application::Get().Quit();
}

void PrivacyPanelLogic::OnTermsButtonClick() { OpenUrl(true); }

void PrivacyPanelLogic::OnPrivacyButtonClick() { OpenUrl(false); }

void PrivacyPanelLogic::OpenUrl(bool terms) {
    if (!dbManager) InjectDependencies();
    const CommonSettings* settings = dbManager ? dbManager->GetCommonSettings() : nullptr;
    if (!settings) return; // logged by DB
    // Binding by reference avoids a copy; the settings object is owned elsewhere and is only used
    // within this call.
    const std::string& url = terms ? settings->openTermsOfUseURL : settings->openPrivacyPoliciesURL;
    if (url.empty()) {
        Log::Warning(terms ? "PrivacyPanel: no terms of use URL in the design data"
                           : "PrivacyPanel: no privacy policy URL in the design data");
        return;
    }
    engine::Application::Get().OpenURL(url);
}

} // namespace drift
