#!/usr/bin/env python3
"""Writes the shop canvas and the shop, settings and tuning panel templates under assets/ResAB/GUI/.

Layout is in canvas units of the 1080x1920 reference screen. Re-run after changing a parameter:
    python3 tools/content/gen_gui_shop.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "ResAB", "GUI")

NAVY = "#1d2650"
NAVY_EDGE = "#3f5294"
YELLOW = "#ffd23f"
TEXT = "#e4eaff"
GREEN, GREEN_EDGE = "#2ecc71", "#1b9150"
GOLD, GOLD_EDGE = "#ffc83a", "#cf9413"
BLUE, BLUE_EDGE = "#3d8bff", "#2259b8"
GREY, GREY_EDGE = "#5a6388", "#3c4366"
CLEAR = "#00000000"


def rect(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=(0, 0), pos=(0, 0)):
    return rect((0, 0), (1, 1), (0.5, 0.5), pos, (-inset[0], -inset[1]))


def image(color, shape="Rectangle", radius=0, outline=0, outline_color=None, ray=False):
    c = {"type": "Image", "shape": shape, "color": color, "raycastTarget": ray}
    if radius:
        c["cornerRadius"] = radius
    if outline:
        c["outlineWidth"] = outline
        c["outlineColor"] = outline_color
    return c


def text(s, size, color=TEXT, align="MiddleCenter", bold=False, fit=True):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align, "bold": bold,
         "wrap": False, "raycastTarget": False}
    if fit:
        c.update({"bestFit": True, "minSize": max(18, size // 2), "maxSize": size})
    return c


def loc(key, upper=False):
    c = {"type": "TextLocalization", "key": key}
    if upper:
        c["uppercase"] = True
    return c


def node(name, components, children=(), active=True):
    n = {"name": name, "layer": "UI", "components": list(components)}
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def label(name, r, s, size, color=TEXT, align="MiddleCenter", bold=False, key=None, upper=False):
    comps = [r, text(s, size, color, align, bold)]
    if key:
        comps.append(loc(key, upper))
    return node(name, comps)


def button(name, r, color, edge, panel, method, path, children, radius=48, press_anim=True, active=True):
    clicks = []
    if press_anim:
        clicks.append({"target": "@:BaseGUIPanel", "method": "PlayButtonPressAnimation", "argument": "@" + path + ":Button"})
    if method:
        clicks.append({"target": "@:" + panel, "method": method})
    shine = node("Shine", [rect((0, 1), (1, 1), (0.5, 1), (0, -10), (-28, 44)),
                           image("#ffffff30", "RoundedRectangle", 22)])
    comps = [r, image(color, "RoundedRectangle", radius, 6, edge, ray=True),
             {"type": "Button", "pressedScale": 1, "pressedColor": "#d0d0d0", "onClick": clicks}]
    return node(name, comps, [shine] + list(children), active)


def write(rel, obj):
    path = os.path.join(ROOT, rel)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(obj, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote", os.path.relpath(path))


# ---------------------------------------------------------------------------------------------------
def shop_canvas():
    return {"name": "ShopCanvas", "layer": "UI", "tag": "MAIN_CANVAS",
            "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 10},
                           {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "screenMatchMode": "Expand"},
                           {"type": "ShopCanvas"}]}


def lock_icon(name, size, active=True):
    """A padlock drawn from a ring (the shackle) and a rounded body."""
    s = size
    shackle = node("Shackle", [rect((0.5, 0.5), None, (0.5, 0.5), (0, s * 0.18), (s * 0.56, s * 0.62)),
                               image(CLEAR, "Circle", 0, max(4, s * 0.1), "#f4f6ff")])
    body = node("Body", [rect((0.5, 0.5), None, (0.5, 0.5), (0, -s * 0.16), (s * 0.8, s * 0.56)),
                         image("#f4f6ff", "RoundedRectangle", s * 0.12)])
    hole = node("Hole", [rect((0.5, 0.5), None, (0.5, 0.5), (0, -s * 0.16), (s * 0.14, s * 0.22)),
                         image("#3a405e", "RoundedRectangle", s * 0.06)])
    return node(name, [rect((0.5, 0.5), None, (0.5, 0.5), (0, 0), (s, s))], [shackle, body, hole], active)


def color_swatch():
    p = "Card/Swatches/Swatch"
    return node("Swatch", [
        rect((0.5, 0.5), None, (0.5, 0.5), (0, 0), (72, 72)),
        {"type": "LayoutElement", "preferredWidth": 72, "preferredHeight": 72},
        image(CLEAR, "Circle", ray=True),
        {"type": "Button", "pressedScale": 0.9},
        {"type": "CarColorGUIItem"},
    ], [
        node("Border", [rect((0.5, 0.5), None, (0.5, 0.5), (0, 0), (86, 86)), image(CLEAR, "Circle", 0, 7, YELLOW)]),
        node("Color", [rect((0.5, 0.5), None, (0.5, 0.5), (0, 0), (62, 62)), image("#ffffff", "Circle", 0, 3, "#00000055")]),
        node("Locked", [rect((0.5, 0.5), None, (0.5, 0.5), (0, 0), (62, 62)), image("#0a0f24a8", "Circle")],
             [lock_icon("Lock", 34)]),
    ])


def shop_panel():
    card_h = 620
    top = node("TopBar", [rect((0, 1), (1, 1), (0.5, 1), (0, -40), (-60, 150))], [
        button("Back", rect((0, 0.5), None, (0, 0.5), (0, 0), (150, 130)), "#ffffff26", "#ffffff40", "ShopPanel",
               "OnBackButtonClick", "TopBar/Back", [label("Label", stretch(), "◀", 64, "#ffffff", bold=True)], radius=40),
        label("Title", rect((0.5, 0.5), None, (0.5, 0.5), (-10, 0), (440, 120)), "", 72, YELLOW, bold=True,
              key="shop_title", upper=True),
        node("Gems", [rect((1, 0.5), None, (1, 0.5), (0, 0), (270, 110)), image("#0a0f24a0", "RoundedRectangle", 55)], [
            node("Icon", [rect((0, 0.5), None, (0, 0.5), (22, 0), (70, 70)), image("#4fe3ff", "Gem")]),
            label("Count", rect((0, 0), (1, 1), (0, 0.5), (100, 0), (-120, 0)), "0", 54, "#ffffff", "MiddleLeft", True),
        ]),
    ])

    scroll = node("CarsScroll", [
        rect((0, 0), (1, 0), (0.5, 0.25), (0, 1100), (0, 1000)),
        image(CLEAR, ray=True),
        {"type": "ScrollRect", "content": "@CarsScroll/Content", "horizontal": True, "vertical": False,
         "movementType": "Elastic", "inertia": True, "decelerationRate": 0.08, "horizontalScrollbar": "@CarsBar"},
        {"type": "CarScroller", "carScroll": "@CarsScroll:ScrollRect", "minSpeed": 0.25, "adjustmentSpeedCoef": 9,
         "pageWidth": 540},
    ], [node("Content", [rect((0, 0), (0, 1), (0, 0.5), (0, 0), (1080, 0))])])

    bar = node("CarsBar", [
        rect((0.5, 0), None, (0.5, 0.5), (0, card_h + 90), (760, 30)),
        image("#ffffff22", "RoundedRectangle", 15, ray=True),
        {"type": "Scrollbar", "direction": "LeftToRight", "handleRect": "@CarsBar/Handle", "value": 0, "size": 0.16},
    ], [node("Handle", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0)), image(YELLOW, "RoundedRectangle", 15)])])

    def arrow(name, x_anchor, pivot_x, x, glyph, method):
        return node(name, [rect((x_anchor, 0), None, (pivot_x, 0.5), (x, card_h + 440), (100, 100)),
                           image("#0a0f2480", "Circle", 0, 4, "#ffffff40", ray=True),
                           {"type": "Button", "pressedScale": 0.92, "pressedColor": "#d0d0d0",
                            "onClick": [{"target": "@:ShopPanel", "method": method}]}],
                    [label("Label", stretch((20, 20)), glyph, 44, "#ffffffd0", bold=True)])
    arrows = [arrow("PreviousCar", 0, 0, 24, "◀", "OnPreviousCarButtonClick"),
              arrow("NextCar", 1, 1, -24, "▶", "OnNextCarButtonClick")]

    card_children = [
        label("Name", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (-80, 110)), "", 80, YELLOW, bold=True),
        node("Stats", [rect((0, 1), (1, 1), (0.5, 1), (0, -150), (-80, 90))], [
            label("LevelLabel", rect((0, 0), (0.5, 1), (0, 0.5), (10, 0), (-140, 0)), "", 42, "#aab4e0", "MiddleLeft",
                  key="shop_level"),
            label("LevelValue", rect((0.5, 0), (0.5, 1), (1, 0.5), (-20, 0), (130, 0)), "", 50, "#ffffff", "MiddleRight", True),
            label("MultLabel", rect((0.5, 0), (1, 1), (0, 0.5), (20, 0), (-180, 0)), "", 42, "#aab4e0", "MiddleLeft",
                  key="shop_multiplier"),
            label("MultValue", rect((1, 0), (1, 1), (1, 0.5), (-10, 0), (160, 0)), "", 50, "#ffffff", "MiddleRight", True),
        ]),
        node("Swatches", [rect((0, 1), (1, 1), (0.5, 1), (0, -262), (-60, 96)),
                          {"type": "HorizontalLayoutGroup", "spacing": 6, "childAlignment": "MiddleCenter"}],
             [color_swatch()]),
    ]
    btn_r = rect((0.5, 0), None, (0.5, 0), (0, 40), (640, 170))
    buttons = node("Buttons", [rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 250))], [
        button("Play", btn_r, GREEN, GREEN_EDGE, "ShopPanel", "OnPlayButtonClick", "Card/Buttons/Play",
               [label("Label", stretch((40, 20)), "", 70, "#ffffff", bold=True, key="shop_play", upper=True)]),
        button("BuyForGems", rect((0, 0), None, (0, 0), (40, 40), (440, 170)), GOLD, GOLD_EDGE, "ShopPanel",
               "OnBuyForGemsButtonClick", "Card/Buttons/BuyForGems", [
                   node("Icon", [rect((0, 0.5), None, (0, 0.5), (36, 0), (84, 84)), image("#36c8f0", "Gem")]),
                   label("Cost", rect((0, 0), (1, 1), (0, 0.5), (140, 0), (-170, -30)), "", 66, "#4a3200", "MiddleCenter", True),
               ]),
        button("BuyForAds", rect((1, 0), None, (1, 0), (-40, 40), (440, 170)), BLUE, BLUE_EDGE, "ShopPanel",
               "OnBuyForAdsButtonClick", "Card/Buttons/BuyForAds", [
                   node("Icon", [rect((0, 0.5), None, (0, 0.5), (36, 0), (84, 84)), image("#ffffff", "Circle")], [
                       label("Play", rect((0.5, 0.5), None, (0.5, 0.5), (5, 2), (60, 60)), "▶", 44, BLUE)]),
                   label("Progress", rect((0, 0), (1, 1), (0, 0.5), (140, 0), (-170, -30)), "", 66, "#ffffff", "MiddleCenter", True),
               ]),
        node("Unavailable", [rect((0.5, 0), None, (0.5, 0), (0, 40), (900, 170)),
                             image(GREY, "RoundedRectangle", 48, 6, GREY_EDGE)], [
            lock_icon("Lock", 90),
            node("Label", [rect((0, 0), (1, 1), (0, 0.5), (150, 0), (-190, -30)),
                           text("", 54, "#dfe3f5", "MiddleLeft", True),
                           {"type": "TextLocalizationWithParams", "key": "shop_unlocks_at_level", "parameters": ["0"]}]),
        ]),
    ])
    # The lock of the unavailable marker sits at its left.
    buttons["children"][3]["children"][0]["components"][0] = rect((0, 0.5), None, (0, 0.5), (40, 0), (90, 90))
    card = node("Card", [rect((0.5, 0), None, (0.5, 0), (0, 40), (1000, card_h)),
                         image("#141b3ce6", "RoundedRectangle", 60, 6, NAVY_EDGE, ray=True)],
                card_children + [buttons])

    panel = {
        "name": "ShopPanel", "layer": "UI", "active": False,
        "components": [
            stretch(),
            {"type": "ShopPanel", "canReceiveGlobalBackButtonClick": True, "scrollToFollow": "@CarsBar:Scrollbar",
             "carNameText": "@Card/Name:Text", "minLevelValueText": "@Card/Stats/LevelValue:Text",
             "carMultiplierText": "@Card/Stats/MultValue:Text", "playButton": "@Card/Buttons/Play:Button",
             "buyForGemsButton": "@Card/Buttons/BuyForGems:Button", "buyForGemsButtonText": "@Card/Buttons/BuyForGems/Cost:Text",
             "buyForAdsButton": "@Card/Buttons/BuyForAds:Button", "buyForAdsButtonText": "@Card/Buttons/BuyForAds/Progress:Text",
             "carIsUnavailableByLvlGo": "@Card/Buttons/Unavailable", "carColorItemPrefab": "@Card/Swatches/Swatch",
             "carColorsParent": "@Card/Swatches", "gemsCountText": "@TopBar/Gems/Count:Text"},
            {"type": "SafeAreaFromFullScreenSetter"},
        ],
        "children": [scroll, top, bar] + arrows + [card],
    }
    return panel


# ---------------------------------------------------------------------------------------------------
def window(size, header_key, children, panel, close_method):
    w, h = size
    header = label("Header", rect((0, 1), (1, 1), (0.5, 1), (0, -50), (-100, 110)), "", 66, YELLOW, bold=True,
                   key=header_key, upper=True)
    divider = node("Divider", [rect((0.5, 1), None, (0.5, 1), (0, -176), (170, 10)), image(YELLOW, "RoundedRectangle", 5)])
    return [
        node("Shadow", [rect((0.5, 0.5), None, (0.5, 0.5), (0, -18), (w, h)), image("#00000073", "RoundedRectangle", 60)]),
        node("Window", [rect((0.5, 0.5), None, (0.5, 0.5), (0, 0), (w, h)),
                        image(NAVY, "RoundedRectangle", 60, 6, NAVY_EDGE, ray=True)],
             [header, divider] + children),
    ]


def state_button(name, path, color, edge, method, key):
    return button(name, rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0)), color, edge, "SettingsPanel", method, path,
                  [label("Label", stretch((30, 16)), "", 50, "#ffffff", bold=True, key=key, upper=True)], radius=44)


def settings_row(index, name, label_key, active, passive):
    """A setting's name and its DoubleButton. active/passive: (name, colour, edge, method, text key)."""
    y = -240 - index * 170
    base = "Window/" + name + "/Switch"
    a = state_button(active[0], base + "/" + active[0], *active[1:])
    p = state_button(passive[0], base + "/" + passive[0], *passive[1:])
    switch = node("Switch", [rect((1, 0.5), None, (1, 0.5), (0, 0), (360, 130)),
                             {"type": "DoubleButton", "activeStateButton": "@" + base + "/" + active[0] + ":Button",
                              "passiveStateButton": "@" + base + "/" + passive[0] + ":Button"}], [a, p])
    return node(name, [rect((0, 1), (1, 1), (0.5, 1), (0, y), (-120, 140))], [
        label("Label", rect((0, 0), (1, 1), (0, 0.5), (0, 0), (-380, 0)), "", 50, TEXT, "MiddleLeft", key=label_key),
        switch,
    ])


def settings_panel():
    rows = [
        settings_row(0, "Quality", "settings_quality",
                     ("Low", GOLD_EDGE, "#a9730e", "OnSetHighQualbuttonClick", "settings_quality_low"),
                     ("High", GREEN, GREEN_EDGE, "OnSetLowQualButtonClick", "settings_quality_high")),
        settings_row(1, "Vibration", "settings_vibration",
                     ("On", GREEN, GREEN_EDGE, "OnVibrationOffButtonClick", "settings_on"),
                     ("Off", GREY, GREY_EDGE, "OnVibrationOnButtonClick", "settings_off")),
        settings_row(2, "Sound", "settings_sound",
                     ("On", GREEN, GREEN_EDGE, "OnSoundOffButtonClick", "settings_on"),
                     ("Off", GREY, GREY_EDGE, "OnSoundOnButtonClick", "settings_off")),
        settings_row(3, "Ghosts", "settings_ghosts",
                     ("On", GREEN, GREEN_EDGE, "OnGhostsOffButtonClick", "settings_on"),
                     ("Off", GREY, GREY_EDGE, "OnGhostsOnButtonClick", "settings_off")),
        settings_row(4, "Language", "settings_language",
                     ("Russian", BLUE, BLUE_EDGE, "OnEnglishButtonClick", "settings_language_russian"),
                     ("English", BLUE, BLUE_EDGE, "OnRussianButtonClick", "settings_language_english")),
    ]
    ok = button("Ok", rect((0.5, 0), None, (0.5, 0), (0, 60), (420, 150)), GOLD, GOLD_EDGE, "SettingsPanel",
                "OnBackButtonClick", "Window/Ok", [label("Label", stretch((40, 20)), "", 56, "#4a3200", bold=True,
                                                         key="common_ok", upper=True)])
    return {
        "name": "SettingsPanel", "layer": "UI", "active": False,
        "components": [
            stretch(), image("#050a1acc", ray=True),
            {"type": "SettingsPanel", "canReceiveGlobalBackButtonClick": True,
             "qualityButtons": "@Window/Quality/Switch:DoubleButton", "vibrateOnButtons": "@Window/Vibration/Switch:DoubleButton",
             "soundOnButtons": "@Window/Sound/Switch:DoubleButton", "ghostsOnButtons": "@Window/Ghosts/Switch:DoubleButton",
             "languageButtons": "@Window/Language/Switch:DoubleButton"},
        ],
        "children": window((920, 1350), "settings_title", rows + [ok], "SettingsPanel", "OnBackButtonClick"),
    }


# ---------------------------------------------------------------------------------------------------
ROW_H = 118


def small_button(name, path, x, w, caption, color=GREY, edge=GREY_EDGE):
    return node(name, [rect((1, 0.5), None, (1, 0.5), (x, 0), (w, 92)),
                       image(color, "RoundedRectangle", 24, 4, edge, ray=True),
                       {"type": "Button", "pressedScale": 0.92, "pressedColor": "#c8c8c8", "onClick": []}],
                [label("Label", stretch(), caption, 42, "#ffffff", bold=True)])


def tuning_panel():
    t = "SafeArea/Window/Templates/"
    row_base = [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, ROW_H)),
                {"type": "LayoutElement", "minHeight": ROW_H, "preferredHeight": ROW_H}]
    stepped = node("ButtonsSliderItem", row_base + [
        image("#ffffff0d", "RoundedRectangle", 20),
        {"type": "ButtonsSliderGUIItem"},
    ], [
        label("Name", rect((0, 0.5), (1, 1), (0, 0.5), (20, 0), (-40, 0)), "", 34, "#aab4e0", "MiddleLeft"),
        label("Value", rect((0, 0), (0, 0.5), (0, 0.5), (20, 0), (300, 0)), "", 46, "#ffffff", "MiddleLeft", True),
        small_button("MinusBig", "", -(12 + 3 * 128), 116, "−−"),
        small_button("MinusSmall", "", -(12 + 2 * 128), 116, "−"),
        small_button("PlusSmall", "", -(12 + 128), 116, "+", GREEN, GREEN_EDGE),
        small_button("PlusBig", "", -12, 116, "++", GREEN, GREEN_EDGE),
    ], active=True)
    # Value text sits left of the buttons, name above it; the buttons take the row's full height.
    for b in stepped["children"][2:]:
        b["components"][0] = rect((1, 0.5), None, (1, 0.5), (b["components"][0]["anchoredPosition"][0], 0), (116, 92))
    stepped["children"][0]["components"][0] = rect((0, 0), (1, 1), (0, 0.5), (20, 24), (-560, -40))
    stepped["children"][1]["components"][0] = rect((0, 0), (1, 1), (0, 0.5), (20, -26), (-560, -50))

    separator = node("SeparatorItem", row_base[:1] + [{"type": "LayoutElement", "minHeight": 90, "preferredHeight": 90}], [
        label("Text", stretch((20, 0)), "", 42, YELLOW, "MiddleCenter", True)])
    button_item = node("ButtonItem", row_base, [
        node("Button", [stretch((40, 20)), image(BLUE, "RoundedRectangle", 30, 4, BLUE_EDGE, ray=True),
                        {"type": "Button", "pressedScale": 0.95, "onClick": []}],
             [label("Label", stretch((20, 0)), "", 44, "#ffffff", bold=True)])])
    slider_item = node("SliderItem", row_base + [
        {"type": "SliderGUIItem"}], [
        label("Name", rect((0, 0.5), (0.5, 1), (0, 0.5), (20, 0), (-20, 0)), "", 34, "#aab4e0", "MiddleLeft"),
        label("Values", rect((0.5, 0.5), (1, 1), (1, 0.5), (-20, 0), (-20, 0)), "", 34, "#ffffff", "MiddleRight"),
        node("Slider", [rect((0, 0), (1, 0.5), (0.5, 0.5), (0, 0), (-60, -16)), image("#ffffff22", "RoundedRectangle", 16, ray=True),
                        {"type": "Slider"}],
             [node("Handle", [rect((0, 0.5), None, (0.5, 0.5), (0, 0), (40, 40)), image(YELLOW, "Circle")])]),
    ])
    toggle_item = node("ToggleItem", row_base + [
        {"type": "ToggleGUIItem"}], [
        label("Name", rect((0, 0), (1, 1), (0, 0.5), (20, 0), (-180, 0)), "", 38, "#aab4e0", "MiddleLeft"),
        node("Toggle", [rect((1, 0.5), None, (1, 0.5), (-30, 0), (90, 90)), image("#ffffff22", "RoundedRectangle", 20, ray=True),
                        {"type": "Toggle"}],
             [node("Check", [rect((0.5, 0.5), None, (0.5, 0.5), (0, 0), (56, 56)), image(GREEN, "RoundedRectangle", 14)])]),
    ])
    templates = node("Templates", [rect((0, 0), (1, 0), (0.5, 0), (0, 0), (-60, ROW_H))],
                     [button_item, slider_item, toggle_item, stepped, separator])

    c = "SafeArea/Window/List/Viewport/Content"
    lst = node("List", [rect((0, 0), (1, 1), (0.5, 1), (0, -200), (-60, -240)), image(CLEAR, ray=True),
                        {"type": "ScrollRect", "content": "@" + c, "viewport": "@SafeArea/Window/List/Viewport", "horizontal": False,
                         "vertical": True, "movementType": "Elastic", "inertia": True}], [
        node("Viewport", [stretch(), {"type": "RectMask2D"}], [
            node("Content", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 200)),
                             {"type": "VerticalLayoutGroup", "spacing": 10, "childControlHeight": True,
                              "childForceExpandHeight": False, "childControlWidth": True, "childForceExpandWidth": True},
                             {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}])])])
    close = node("Close", [rect((1, 1), None, (1, 1), (-30, -40), (120, 120)), image("#ffffff1f", "Circle", ray=True),
                           {"type": "Button", "pressedScale": 0.92,
                            "onClick": [{"target": "@:DrivingTuningPanel", "method": "OnCloseButtonClick"}]}],
                 [label("Label", stretch(), "✕", 56, "#ffffff", bold=True)])
    header = label("Header", rect((0, 1), (1, 1), (0.5, 1), (0, -50), (-300, 110)), "", 66, YELLOW, bold=True,
                   key="tuning_title", upper=True)
    win = node("Window", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-60, -160)),
                          image("#141b3cf2", "RoundedRectangle", 50, 6, NAVY_EDGE, ray=True)],
               [header, close, lst, templates])
    return {
        "name": "DrivingTuningPanel", "layer": "UI", "active": False,
        "components": [
            stretch(), image("#050a1a99", ray=True),
            {"type": "DrivingTuningPanel", "canReceiveGlobalBackButtonClick": True,
             "buttonItem": "@" + t + "ButtonItem", "sliderItem": "@" + t + "SliderItem", "toggleItem": "@" + t + "ToggleItem",
             "buttonsSliderItem": "@" + t + "ButtonsSliderItem", "separatorItem": "@" + t + "SeparatorItem",
             "itemsParent": "@" + c},
        ],
        # The window keeps out of notches; the dimming still covers the whole screen.
        "children": [node("SafeArea", [stretch(), {"type": "SafeAreaFromFullScreenSetter"}], [win])],
    }


if __name__ == "__main__":
    write("ShopCanvas.prefab.json", shop_canvas())
    write("Panels/ShopPanel.prefab.json", shop_panel())
    write("Panels/SettingsPanel.prefab.json", settings_panel())
    write("Panels/DrivingTuningPanel.prefab.json", tuning_panel())
