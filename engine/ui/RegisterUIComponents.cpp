/*
 * Gives templates access to the UI components by registering their type names and JSON fields with
 * ComponentRegistry, then some widget methods with EventBindings. A custom field is handled in two
 * stages: its JSON value is checked and converted once while the template is compiled, and the
 * closure this returns then writes the result into each instance. Next to that closure, a custom
 * field usually has a second one, which carries the live value from an original component to its
 * copy. Helper templates hold the field lists that several widgets share. Several values go
 * straight into private members, so that loading does not run the setters, while layout groups are
 * filled through their setters.
 */
#include "engine/ui/RegisterUIComponents.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

// A list rather than a map, so the names in an error message appear in the order they are written
// here.
template <class E> using EnumNames = std::vector<std::pair<std::string, E>>;

// Enumerations are written by name in templates ("MiddleCenter"); their number works too.
template <class C, class E, class Apply, class Read>
void EnumField(ComponentTypeBuilder<C>& b, const std::string& name, EnumNames<E> names, Apply apply, Read read) {
    // The closures capture their helpers and the name table by value, because they can be run
    // after this function has returned. The second closure, at the end of the call, copies through
    // read and apply, so a copy gets the original's current value and not the one in the template.
    b.Custom(name, [apply, names](const json& v, const CompileContext& c) -> std::function<void(C&, const InstanceContext&)> {
        E value{};
        // A separate flag is needed because E{} has the number 0, which may itself be a valid
        // enumerator and so cannot stand for "no match".
        bool found = false;
        if (v.is_string()) {
            for (auto& [n, e] : names)
                if (n == v.get<std::string>()) value = e, found = true;
        } else if (v.is_number_integer()) {
            // The number is compared with the listed enumerators instead of being cast, so an
            // integer outside the table is rejected rather than stored as an unnamed value. A JSON
            // number with a fraction part, such as 1.0, is not an integer to the JSON library and
            // is refused as well.
            int i = v.get<int>();
            for (auto& [n, e] : names)
                if (int(e) == i) value = e, found = true;
        }
        // Wrong names, unlisted numbers and values of another JSON type all end here. For a fit
        // mode the message reads "expected one of Unconstrained, PreferredSize".
        if (!found) {
            std::string all;
            for (auto& [n, e] : names) all += (all.empty() ? "" : ", ") + n;
            c.Fail("expected one of " + all);
        }
        // Only the resolved value is kept, so making an instance costs no name lookup.
        return [apply, value](C& comp, const InstanceContext&) { apply(comp, value); };
    }, [apply, read](const C& original, C& copy, const CopyContext&) { apply(copy, read(original)); });
}

// Shortcut for enumerations held in a plain data member. A private member works too, since access
// is checked where the member pointer is written, in RegisterUIComponents, and not here where it
// is used.
template <class C, class E>
void EnumField(ComponentTypeBuilder<C>& b, const std::string& name, E C::*member, EnumNames<E> names) {
    EnumField<C, E>(b, name, std::move(names), [member](C& comp, E e) { comp.*member = e; },
                    [member](const C& comp) { return comp.*member; });
}

// A field whose setter keeps the widget consistent, stored raw until the widget is enabled; read
// gives the live value to copies.
template <class C, class F, class Apply, class Read>
void RawField(ComponentTypeBuilder<C>& b, const std::string& name, Apply apply, Read read) {
    // The JSON is parsed once here; the resulting setter still runs for each instance, because it
    // takes that instance's context.
    b.Custom(name, [apply](const json& v, const CompileContext& c) -> std::function<void(C&, const InstanceContext&)> {
        auto set = FieldTraits<F>::Compile(v, c);
        return [set, apply](C& comp, const InstanceContext& ic) {
            // The setter fills a temporary first, so apply receives a finished value and can pass
            // it to a method instead of needing a reference to the member.
            F value{};
            set(value, ic);
            apply(comp, value);
        };
    }, [apply, read](const C& original, C& copy, const CopyContext&) { apply(copy, read(original)); });
}

// These tables are built during static initialization, so RegisterUIComponents must not be called
// from another file's static initializer, where they might still be empty.
const EnumNames<CanvasScaler::ScreenMatchMode> kScreenMatchModes = {
    {"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
    {"Expand", CanvasScaler::ScreenMatchMode::Expand},
};
// Shared by a Text's alignment and a layout group's childAlignment; an anchor missing here is
// refused by both, even when written as a number.
const EnumNames<TextAnchor> kAnchors = {
    {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight},
};
// Shared by Slider and Scrollbar.
const EnumNames<UIDirection> kDirections = {
    {"LeftToRight", UIDirection::LeftToRight},
    {"RightToLeft", UIDirection::RightToLeft},
    {"BottomToTop", UIDirection::BottomToTop},
    {"TopToBottom", UIDirection::TopToBottom},
};

// The members are declared in Graphic, so &C::color is a pointer to a Graphic member; naming the
// value type lets it convert to a member of C. tint gets no field here.
template <class C> void GraphicFields(ComponentTypeBuilder<C>& b) {
    b.template Field<Color>("color", &C::color).template Field<bool>("raycastTarget", &C::raycastTarget);
}

template <class C> void SelectableFields(ComponentTypeBuilder<C>& b) {
    b.template Field<bool>("interactable", &C::interactable)
        .template Field<Ref<Graphic>>("targetGraphic", &C::targetGraphic)
        .template Field<Color>("normalColor", &C::normalColor)
        .template Field<Color>("pressedColor", &C::pressedColor)
        .template Field<Color>("disabledColor", &C::disabledColor)
        .template Field<float>("pressedScale", &C::pressedScale);
}

// Everything here goes through public setters and getters, because LayoutGroup keeps its members
// private and does not name RegisterUIComponents as a friend.
template <class C> void LayoutGroupFields(ComponentTypeBuilder<C>& b) {
    // Three spellings are accepted. 8 gives 8 on each side; [10, 20, 5, 0] means left 10, right
    // 20, top 5, bottom 0; {"left": 12} gives 12 on the left and 0 elsewhere. An array of any
    // other length is an error.
    b.Custom("padding", [](const json& v, const CompileContext& c) -> std::function<void(C&, const InstanceContext&)> {
        RectOffset p;
        if (v.is_number()) {
            float all = ReadFloat(v, c);
            p = {all, all, all, all};
        } else if (v.is_array() && v.size() == 4) {
            p = {ReadFloat(v[0], c), ReadFloat(v[1], c), ReadFloat(v[2], c), ReadFloat(v[3], c)};
        } else if (v.is_object()) {
            // The key is tested first because v is const, and the JSON library's const operator[]
            // requires the key to exist.
            auto get = [&](const char* k) { return v.contains(k) ? ReadFloat(v[k], c) : 0.f; };
            p = {get("left"), get("right"), get("top"), get("bottom")};
        } else {
            c.Fail("expected a number, [left, right, top, bottom] or {\"left\", \"right\", \"top\", \"bottom\"}");
        }
        return [p](C& g, const InstanceContext&) { g.SetPadding(p); };
    }, [](const C& original, C& copy, const CopyContext&) { copy.SetPadding(original.padding()); });
    RawField<C, float>(b, "spacing", [](C& g, float v) { g.SetSpacing(v); }, [](const C& g) { return g.spacing(); });
    RawField<C, bool>(b, "childControlWidth", [](C& g, bool v) { g.SetChildControlWidth(v); },
                      [](const C& g) { return g.childControlWidth(); });
    RawField<C, bool>(b, "childControlHeight", [](C& g, bool v) { g.SetChildControlHeight(v); },
                      [](const C& g) { return g.childControlHeight(); });
    RawField<C, bool>(b, "childForceExpandWidth", [](C& g, bool v) { g.SetChildForceExpandWidth(v); },
                      [](const C& g) { return g.childForceExpandWidth(); });
    RawField<C, bool>(b, "childForceExpandHeight", [](C& g, bool v) { g.SetChildForceExpandHeight(v); },
                      [](const C& g) { return g.childForceExpandHeight(); });
    // Uses the form with apply and read, since there is no accessible member to point to.
    EnumField<C, TextAnchor>(b, "childAlignment", kAnchors, [](C& g, TextAnchor a) { g.SetChildAlignment(a); },
                             [](const C& g) { return g.childAlignment(); });
}

} // namespace

// RectTransform, LayoutElement and ContentSizeFitter name this function as a friend, which is what
// lets it, and the lambdas written inside it, reach their private members. Renaming it or moving
// it to another namespace breaks that access.
void RegisterUIComponents() {
    auto& reg = ComponentRegistry::Get();

    {
        // The builder is kept in a variable where a helper needs it, as the helpers take it by
        // non-const reference; the block lets the next type reuse the name b.
        auto b = reg.Add<RectTransform>("RectTransform");
        b.Field("anchorMin", &RectTransform::m_anchorMin)
            .Field("anchorMax", &RectTransform::m_anchorMax)
            .Field("pivot", &RectTransform::m_pivot)
            .Field("sizeDelta", &RectTransform::m_sizeDelta);
        // Stores the number only. SetAnchoredPosition would also place the Transform at once,
        // whereas here that is left to ApplyLayout, which works from the anchors.
        RawField<RectTransform, Vector2>(b, "anchoredPosition",
                                         [](RectTransform& r, Vector2 p) { r.m_anchoredPosition = p; },
                                         [](const RectTransform& r) { return r.m_anchoredPosition; });
    }
    reg.Add<Canvas>("Canvas").Field("sortingOrder", &Canvas::sortingOrder);
    {
        auto b = reg.Add<CanvasScaler>("CanvasScaler");
        b.Field("referenceResolution", &CanvasScaler::referenceResolution)
            .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
        EnumField<CanvasScaler, CanvasScaler::ScreenMatchMode>(b, "screenMatchMode", &CanvasScaler::screenMatchMode,
                                                               kScreenMatchModes);
    }
    reg.Add<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    // Has no settings, but must be registered for templates to name it.
    reg.Add<RectMask2D>("RectMask2D");
    // The sizes start at -1, meaning "not set", so 0 in a template is a real request for zero and
    // not the same as leaving the field out.
    reg.Add<LayoutElement>("LayoutElement")
        .Field("ignoreLayout", &LayoutElement::m_ignoreLayout)
        .Field("minWidth", &LayoutElement::m_minWidth)
        .Field("minHeight", &LayoutElement::m_minHeight)
        .Field("preferredWidth", &LayoutElement::m_preferredWidth)
        .Field("preferredHeight", &LayoutElement::m_preferredHeight);

    {
        auto b = reg.Add<Image>("Image");
        GraphicFields(b);
        b.Field("cornerRadius", &Image::cornerRadius)
            .Field("outlineWidth", &Image::outlineWidth)
            .Field("outlineColor", &Image::outlineColor)
            .Field("preserveAspect", &Image::preserveAspect);
        EnumField<Image, ImageShape>(b, "shape", &Image::shape,
                                     {{"Rectangle", ImageShape::Rectangle},
                                      {"RoundedRectangle", ImageShape::RoundedRectangle},
                                      {"Circle", ImageShape::Circle},
                                      {"Star", ImageShape::Star},
                                      {"Heart", ImageShape::Heart},
                                      {"Gem", ImageShape::Gem},
                                      {"Crown", ImageShape::Crown},
                                      {"Arrow", ImageShape::Arrow},
                                      {"Triangle", ImageShape::Triangle}});
    }
    {
        auto b = reg.Add<RawImage>("RawImage");
        GraphicFields(b);
        // Order is x, y, width, height with the origin at the picture's lower-left corner: [0.5,
        // 0, 0.5, 1] shows the right half. The texture itself has no field; code supplies it
        // through SetTexture or SetExternalTexture.
        b.Custom("uvRect", [](const json& v, const CompileContext& c) -> std::function<void(RawImage&, const InstanceContext&)> {
            // The size is checked before the elements are read, and the reads below rely on Fail
            // not returning.
            if (!v.is_array() || v.size() != 4) c.Fail("expected [x, y, width, height]");
            Rect r{ReadFloat(v[0], c), ReadFloat(v[1], c), ReadFloat(v[2], c), ReadFloat(v[3], c)};
            return [r](RawImage& img, const InstanceContext&) { img.uvRect = r; };
        }, [](const RawImage& original, RawImage& copy, const CopyContext&) { copy.uvRect = original.uvRect; });
    }
    {
        auto b = reg.Add<Text>("Text");
        GraphicFields(b);
        b.Field("text", &Text::m_text)
            .Field("fontSize", &Text::m_fontSize)
            .Field("bold", &Text::m_bold)
            .Field("wrap", &Text::m_wrap)
            .Field("bestFit", &Text::bestFit)
            .Field("minSize", &Text::minSize)
            .Field("maxSize", &Text::maxSize)
            .Field("lineSpacing", &Text::m_lineSpacing);
        EnumField<Text, TextAnchor>(b, "alignment", &Text::alignment, kAnchors);
    }

    {
        auto b = reg.Add<Button>("Button");
        SelectableFields(b);
        // Each entry in the list is bound again for every instance, and one whose target is not of
        // the registered class is skipped.
        EventField(b, "onClick", &Button::onClick);
    }
    {
        auto b = reg.Add<Toggle>("Toggle");
        SelectableFields(b);
        b.Field("graphic", &Toggle::graphic);
        // Written to the member and not through SetIsOn, so whatever that method does besides
        // storing the state does not happen on loading.
        RawField<Toggle, bool>(b, "isOn", [](Toggle& t, bool on) { t.m_isOn = on; }, [](const Toggle& t) { return t.m_isOn; });
        EventField(b, "onValueChanged", &Toggle::onValueChanged);
    }
    {
        auto b = reg.Add<Slider>("Slider");
        SelectableFields(b);
        b.Field("minValue", &Slider::minValue)
            .Field("maxValue", &Slider::maxValue)
            .Field("wholeNumbers", &Slider::wholeNumbers)
            .Field("fillRect", &Slider::fillRect)
            .Field("handleRect", &Slider::handleRect);
        EnumField<Slider, UIDirection>(b, "direction", &Slider::direction, kDirections);
        // Stored as given, so the result does not depend on whether minValue, maxValue and
        // wholeNumbers were applied before it: with a range of 0 to 10, a value of 15 is still 15
        // at this point.
        RawField<Slider, float>(b, "value", [](Slider& s, float v) { s.m_value = v; }, [](const Slider& s) { return s.m_value; });
        EventField(b, "onValueChanged", &Slider::onValueChanged);
    }
    {
        auto b = reg.Add<Scrollbar>("Scrollbar");
        SelectableFields(b);
        b.Field("handleRect", &Scrollbar::handleRect).Field("numberOfSteps", &Scrollbar::numberOfSteps);
        EnumField<Scrollbar, UIDirection>(b, "direction", &Scrollbar::direction, kDirections);
        RawField<Scrollbar, float>(b, "value", [](Scrollbar& s, float v) { s.m_value = v; },
                                   [](const Scrollbar& s) { return s.m_value; });
        // Like value, written without going through a setter.
        RawField<Scrollbar, float>(b, "size", [](Scrollbar& s, float v) { s.m_size = v; },
                                   [](const Scrollbar& s) { return s.m_size; });
        EventField(b, "onValueChanged", &Scrollbar::onValueChanged);
    }
    {
        auto b = reg.Add<ScrollRect>("ScrollRect");
        b.Field("content", &ScrollRect::content)
            .Field("viewport", &ScrollRect::viewport)
            .Field("horizontal", &ScrollRect::horizontal)
            .Field("vertical", &ScrollRect::vertical)
            .Field("elasticity", &ScrollRect::elasticity)
            .Field("inertia", &ScrollRect::inertia)
            .Field("decelerationRate", &ScrollRect::decelerationRate)
            .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
            .Field("verticalScrollbar", &ScrollRect::verticalScrollbar);
        EnumField<ScrollRect, ScrollRect::MovementType>(b, "movementType", &ScrollRect::movementType,
                                                        {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                                         {"Elastic", ScrollRect::MovementType::Elastic},
                                                         {"Clamped", ScrollRect::MovementType::Clamped}});
        EventField(b, "onValueChanged", &ScrollRect::onValueChanged);
    }
    {
        // Same fields as the horizontal group; the two classes differ in the axis their
        // constructor passes to LayoutGroup.
        auto b = reg.Add<VerticalLayoutGroup>("VerticalLayoutGroup");
        LayoutGroupFields(b);
    }
    {
        auto b = reg.Add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
        LayoutGroupFields(b);
    }
    {
        auto b = reg.Add<ContentSizeFitter>("ContentSizeFitter");
        // One table serves both axes; each call takes its own copy.
        EnumNames<ContentSizeFitter::FitMode> fits = {{"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
                                                       {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}};
        EnumField<ContentSizeFitter, ContentSizeFitter::FitMode>(b, "horizontalFit", &ContentSizeFitter::m_horizontalFit, fits);
        EnumField<ContentSizeFitter, ContentSizeFitter::FitMode>(b, "verticalFit", &ContentSizeFitter::m_verticalFit, fits);
    }

    auto& bind = EventBindings::Get();
    // Click takes no parameter, so an entry that gives it an "argument" fails to compile.
    bind.Add<Button>("Button", "Click", &Button::Click);
    // The entry's fixed "argument" wins if there is one; otherwise the event's own value is
    // passed, and an event that does not carry a bool gives false.
    bind.Add<Toggle, bool>("Toggle", "SetIsOn", &Toggle::SetIsOn);
    // Without a fixed argument the event's value is converted to float: an int 3 becomes 3.0, true
    // becomes 1, and an event with no value gives 0.
    bind.Add<Slider, float>("Slider", "SetValue", &Slider::SetValue);
    bind.Add<Scrollbar, float>("Scrollbar", "SetValue", &Scrollbar::SetValue);
}

} // namespace engine
