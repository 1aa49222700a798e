#pragma once
// A typed preference value that is read once from the preference storage, with its default when the
// key is absent. One subclass per stored kind; each fixes how the value is read.
#include <functional>
#include <string>

#include "game/util/InterfaceLanguage.h"
#include "game/util/UtilsCommon.h"

namespace drift {

template <class T> class PrefsSavedData {
public:
    virtual ~PrefsSavedData() = default;

    const std::string& PREF_NAME() const { return m_prefName; }

    T defaultValue{};
    T currentValue{};
    std::function<void()> onValueInitAction;
    // Called after SetValue stored a different value.
    std::function<void(T)> onValueChangedAction;
    bool initialized = false;

    void InitValueIfNeeded() {
        if (initialized) return;
        InitValueIfNeededInternal();
        initialized = true;
        UtilsCommon::SafeCall(onValueInitAction);
    }

    T GetValue() {
        InitValueIfNeeded();
        return currentValue;
    }

    // Stores a different value under PREF_NAME at once and tells the owner; the same value does nothing.
    void SetValue(T value) {
        InitValueIfNeeded();
        if (value == currentValue) return;
        currentValue = value;
        WriteValue();
        UtilsCommon::SafeCall(onValueChangedAction, value);
    }

protected:
    // Subclass constructors call InitValueIfNeeded() once they are complete: a base constructor cannot
    // reach the subclass's reading operation.
    PrefsSavedData(std::string prefName, T defaultVal, std::function<void()> onInit, std::function<void(T)> onChanged)
        : defaultValue(defaultVal), currentValue(defaultVal), onValueInitAction(std::move(onInit)),
          onValueChangedAction(std::move(onChanged)), m_prefName(std::move(prefName)) {}

    // Reads currentValue under PREF_NAME with defaultValue as the default.
    virtual void InitValueIfNeededInternal() = 0;
    virtual void WriteValue() = 0;

private:
    std::string m_prefName;
};

class PrefsSavedDataFloat : public PrefsSavedData<float> {
public:
    PrefsSavedDataFloat(std::string prefName, float defaultValue, std::function<void()> onInit = {},
                        std::function<void(float)> onChanged = {});

protected:
    void InitValueIfNeededInternal() override;
    void WriteValue() override;
};

class PrefsSavedDataBool : public PrefsSavedData<bool> {
public:
    PrefsSavedDataBool(std::string prefName, bool defaultValue, std::function<void()> onInit = {},
                       std::function<void(bool)> onChanged = {});

protected:
    void InitValueIfNeededInternal() override;
    void WriteValue() override;
};

// Stored as the platform's language number.
class PrefsSavedDataSystemLanguage : public PrefsSavedData<SystemLanguage> {
public:
    PrefsSavedDataSystemLanguage(std::string prefName, SystemLanguage defaultValue, std::function<void()> onInit = {},
                                 std::function<void(SystemLanguage)> onChanged = {});

protected:
    void InitValueIfNeededInternal() override;
    void WriteValue() override;
};

} // namespace drift
