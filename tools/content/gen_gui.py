"""Writes the garage, race HUD and result screen templates under assets/ResAB/GUI/Panels/.

One palette and one type scale for every screen; all sizes are in the canvas's reference units
(1080 x 1920, matched on height). References between objects are written "#Name:Component" here
and turned into template paths ("@A/B/Name:Component"), so names that are referenced must be unique.
"""
import json, os, re

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets', 'ResAB', 'GUI', 'Panels')

# ---- palette ----
BACKDROP = '#050a1acc'
WINDOW = '#1d2650'; WINDOW_EDGE = '#3f5294'
PILL = '#10173acc'; PILL_EDGE = '#3f5294'
ACCENT = '#ffd23f'
TEXT = '#e4eaff'; TEXT_DIM = '#9aa6d6'
YELLOW = '#ffc83a'; YELLOW_EDGE = '#cf9413'; YELLOW_TEXT = '#4a3200'
GREEN = '#2ecc71'; GREEN_EDGE = '#1b9150'
BLUE = '#3b82f6'; BLUE_EDGE = '#2557b0'
RED = '#ff4d6d'; RED_DARK = '#4a2035'
GEM = '#35d7ff'
ORANGE = '#ff8a3d'; ORANGE_EDGE = '#c2561a'
STAR_OFF = '#2e3766'
SHINE = '#ffffff30'
# ---- type scale ----
HERO, TITLE, BUTTON, BODY, CAPTION = 96, 66, 54, 44, 34


def rect(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fill(inset=0):
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-2 * inset, -2 * inset))


def img(shape, color, radius=None, outline=0, ocolor=None, raycast=False, aspect=False):
    d = {"type": "Image", "shape": shape, "color": color, "raycastTarget": raycast}
    if radius is not None: d["cornerRadius"] = radius
    if outline: d.update(outlineWidth=outline, outlineColor=ocolor)
    if aspect: d["preserveAspect"] = True
    return d


def text(size, color=TEXT, align="MiddleCenter", bold=True, wrap=False, fit=True, value=""):
    d = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align, "bold": bold,
         "wrap": wrap}
    if fit: d.update(bestFit=True, minSize=max(18, int(size * 0.5)), maxSize=size)
    return d


def loc(key, upper=False):
    d = {"type": "TextLocalization", "key": key}
    if upper: d["uppercase"] = True
    return d


def node(name, r, comps=(), children=(), active=True):
    d = {"name": name, "layer": "UI"}
    if not active: d["active"] = False
    d["components"] = [r] + list(comps)
    if children: d["children"] = list(children)
    return d


def label(name, r, key=None, size=BODY, color=TEXT, upper=True, **kw):
    comps = [text(size, color, **kw)]
    if key: comps.append(loc(key, upper))
    return node(name, r, comps)


def on_click(panel, method, press_anim=True):
    calls = []
    if press_anim:
        calls.append({"target": "@:BaseGUIPanel", "method": "PlayButtonPressAnimation", "argument": "@SELF:Button"})
    calls.append({"target": "@:" + panel, "method": method})
    return {"type": "Button", "pressedScale": 1, "pressedColor": "#d0d0d0", "onClick": calls}


def button(name, r, panel, method, color, edge, children=(), radius=48, active=True, shine=True):
    kids = []
    if shine:
        kids.append(node(name + "Shine", rect((0, 1), (1, 1), (0.5, 1), (0, -10), (-28, 44)),
                         [img("RoundedRectangle", SHINE, 22)]))
    kids += list(children)
    return node(name, r, [img("RoundedRectangle", color, radius, 6, edge, raycast=True), on_click(panel, method)],
                kids, active)


def icon(name, shape, color, r, outline=0, ocolor=None, active=True):
    return node(name, r, [img(shape, color, outline=outline, ocolor=ocolor, aspect=True)], active=active)


def backdrop():
    return img("Rectangle", BACKDROP, raycast=True)


def window(name, size, children, pos=(0, 0)):
    return [
        node(name + "Shadow", rect(pos=(pos[0], pos[1] - 18), size=size), [img("RoundedRectangle", "#00000073", 60)]),
        node(name, rect(pos=pos, size=size), [img("RoundedRectangle", WINDOW, 60, 6, WINDOW_EDGE, raycast=True)],
             children),
    ]


def header(key, y=-56, w=-100):
    return [label("Header", rect((0, 1), (1, 1), (0.5, 1), (0, y), (w, 110)), key, TITLE, ACCENT),
            node("Divider", rect((0.5, 1), pos=(0, y - 130), pivot=(0.5, 1), size=(170, 10)),
                 [img("RoundedRectangle", ACCENT, 5)])]


def gem_amount(prefix, value_key_text_ref_name, r, size=BODY, color=TEXT, gem_name=None):
    """A gem icon followed by a number, centred in r."""
    return node(prefix, r, [{"type": "HorizontalLayoutGroup", "spacing": 14, "childAlignment": "MiddleCenter",
                             "childControlWidth": False, "childControlHeight": False,
                             "childForceExpandWidth": False, "childForceExpandHeight": False}], [
        icon(gem_name or prefix + "Gem", "Gem", GEM, rect(size=(size * 1.1, size * 1.1))),
        node(value_key_text_ref_name, rect(size=(size * 3.2, size * 1.3)),
             [text(size, color, "MiddleLeft"), {"type": "LayoutElement", "preferredWidth": size * 3.2}]),
    ])


def resolve(tree):
    """Turns "#Name:Comp" into "@path:Comp" and "@SELF" into the node's own path."""
    paths = {}

    def walk(n, path):
        if path:
            if n["name"] in paths: paths[n["name"]] = None  # ambiguous
            else: paths[n["name"]] = path
        for c in n.get("children", []):
            walk(c, (path + "/" if path else "") + c["name"])
    walk(tree, "")

    def fix(v, path):
        if isinstance(v, str):
            if v.startswith("@SELF"):
                return "@" + path + v[5:]
            if v.startswith("#") and v[1:2].isupper():  # a reference; colours are lower-case hex
                name, _, comp = v[1:].partition(":")
                p = paths.get(name)
                if not p: raise SystemExit("unknown or ambiguous reference " + v)
                return "@" + p + (":" + comp if comp else "")
            return v
        if isinstance(v, list): return [fix(x, path) for x in v]
        if isinstance(v, dict): return {k: fix(x, path) for k, x in v.items()}
        return v

    def walk2(n, path):
        n["components"] = [fix(c, path) for c in n["components"]]
        for c in n.get("children", []):
            walk2(c, (path + "/" if path else "") + c["name"])
    walk2(tree, "")
    return tree


def write(name, tree):
    tree = resolve(tree)
    txt = json.dumps(tree, indent=1, ensure_ascii=False)
    txt = re.sub(r'\[\s+([-0-9.e]+),\s+([-0-9.e]+)\s+\]', r'[\1, \2]', txt)
    with open(os.path.join(OUT, name + '.prefab.json'), 'w') as f:
        f.write(txt + '\n')
    print(name)


def panel_root(name, comps, children, raycast_backdrop=False, safe_area=False):
    c = [fill()]
    if raycast_backdrop: c.append(backdrop())
    # Bars along the screen's edges keep out of notches and rounded corners; dimmed dialogs still
    # dim the whole screen and centre their windows.
    if safe_area: c.append({"type": "SafeAreaFromFullScreenSetter"})
    return {"name": name, "layer": "UI", "active": False, "components": c + comps, "children": children}


# ===================================================================== top bar (garage and race)
def pill(name, r, children, active=True):
    return node(name, r, [img("RoundedRectangle", PILL, 50, 5, PILL_EDGE)], children, active)


def settings_icon(prefix):
    """Three slider lines with knobs."""
    kids = []
    for i, (y, x) in enumerate([(22, -14), (0, 16), (-22, -6)]):
        kids.append(node(f"{prefix}Line{i}", rect(pos=(0, y), size=(56, 7)), [img("RoundedRectangle", TEXT, 3)]))
        kids.append(node(f"{prefix}Knob{i}", rect(pos=(x, y), size=(18, 18)), [img("Circle", ACCENT)]))
    return kids


def round_button(name, r, panel, method, color, edge, kids, active=True):
    return node(name, r, [img("Circle", color, outline=6, ocolor=edge, raycast=True), on_click(panel, method)],
                kids, active)


top = panel_root("MainTopPanel", [
    {"type": "MainTopPanel", "canReceiveGlobalBackButtonClick": True,
     "trackNumText": "#TrackNumValue:Text", "settingsButtonGO": "#SettingsButton", "moneyPanels": ["#GemsPanel"],
     "gemsCountIcon": "#GemsCountIcon", "coinsCountIcon": "#GemsCountIcon", "trackNumBasePanelGO": "#TrackNumBase",
     "speedText": "#SpeedText:Text", "heartsPanel": "#HeartsPanel", "scoresMultiplyerText": "#TopMultiplierValue:Text",
     "pauseButton": "#PauseButton", "tuningButtonGO": "#TuningButton"},
], [
    # speed streaks at the screen's edges near top speed, under everything else
    node("SpeedStreaks", fill(), [{"type": "SpeedStreaks", "streakPrefab": "#Streak:Image"}], [
        node("Streak", rect(size=(7, 300)), [img("RoundedRectangle", "#ffffff", 3)], active=False)]),
    # how far the finish is, up the right edge while racing: bots as dots, the player on top
    node("RaceProgress", rect((1, 0.5), pivot=(1, 0.5), pos=(-40, 40), size=(48, 960)), [
        {"type": "RaceProgressLine", "line": "#ProgressTrack:RectTransform", "playerMarker": "#ProgressPlayer:RectTransform",
         "botMarkerPrefab": "#ProgressBot", "shownWhileRacing": "#ProgressTrack"}], [
        node("ProgressTrack", rect((0.5, 0), (0.5, 1), (0.5, 0.5), (0, 0), (10, 0)), [img("RoundedRectangle", "#ffffff38", 5)], [
            node("ProgressFinish", rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, 0), size=(40, 14)), [img("RoundedRectangle", ACCENT, 7)]),
            node("ProgressBots", fill(), [], [
                node("ProgressBot", rect(size=(24, 24)), [img("Circle", "#ffb347")],
                     active=False)]),
            node("ProgressPlayer", rect(size=(38, 38)), [img("Circle", "#ffffff", outline=5, ocolor=GREEN)]),
        ], active=False),
    ]),
    # gems, top-left
    pill("GemsPanel", rect((0, 1), pivot=(0, 1), pos=(40, -48), size=(330, 110)), [
        icon("GemsCountIcon", "Gem", GEM, rect((0, 0.5), pivot=(0, 0.5), pos=(22, 0), size=(74, 74))),
        node("GemsValue", rect((0, 0), (1, 1), (0, 0.5), (112, 0), (-130, -16)),
             [text(TITLE, TEXT, "MiddleLeft"),
              {"type": "BaseCounterAnimator", "counter": "@SELF:Text", "format": "{0:f0}", "animationSpeed": 4}]),
        {"name": "GemsTopSub", "layer": "UI", "components": [fill(),
            {"type": "TopSubPanel", "hardMoneyText": "#GemsValue:BaseCounterAnimator"}]},
    ]),
    # track number and the selected car's multiplier, top-centre
    node("TrackGroup", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -48), size=(300, 200)),
         [{"type": "NewTrackReveal", "banner": "#NewTrackBanner"}], [
        pill("TrackNumBase", fill(), [
            label("TrackLabel", rect((0, 1), (1, 1), (0.5, 1), (0, -14), (-30, 50)), "garage_track", CAPTION, TEXT_DIM),
            node("TrackNumValue", rect((0, 0), (1, 1), (0.5, 0.5), (0, -8), (-30, -90)), [text(HERO, ACCENT)]),
            node("TopMultiplier", rect((0.5, 0), pivot=(0.5, 0.5), pos=(0, -4), size=(150, 56)),
                 [img("RoundedRectangle", GREEN, 28, 4, GREEN_EDGE)], [
                node("TopMultiplierValue", fill(6), [text(CAPTION, "#ffffff")])]),
        ]),
        # pops in under the track number when a won race moved the player on
        node("NewTrackBanner", rect((0.5, 0), pivot=(0.5, 1), pos=(0, -44), size=(440, 96)),
             [img("RoundedRectangle", ACCENT, 48, 5, "#b8860b")], [
            label("NewTrackLabel", fill(10), "garage_new_track", BODY, "#2a1a00")], active=False),
    ]),
    # settings / tuning, top-right
    round_button("SettingsButton", rect((1, 1), pivot=(1, 1), pos=(-40, -48), size=(120, 120)), "MainTopPanel",
                 "OnSettingsButtonClick", BLUE, BLUE_EDGE, settings_icon("Settings")),
    node("TuningButton", rect((1, 1), pivot=(1, 1), pos=(-40, -188), size=(120, 120)),
         [img("Circle", "#5b647f", outline=6, ocolor="#3c4358", raycast=True), on_click("MainTopPanel", "OnTuningButtonClick")],
         [label("TuningLabel", fill(16), "garage_tuning", CAPTION, "#ffffff")]),
    # pause, top-right while racing
    round_button("PauseButton", rect((1, 1), pivot=(1, 1), pos=(-40, -48), size=(120, 120)), "MainTopPanel",
                 "OnPauseButtonClick", BLUE, BLUE_EDGE, [
        node("PauseBarL", rect(pos=(-14, 0), size=(16, 52)), [img("RoundedRectangle", "#ffffff", 5)]),
        node("PauseBarR", rect(pos=(14, 0), size=(16, 52)), [img("RoundedRectangle", "#ffffff", 5)]),
    ], active=False),
    # hearts and live score while racing, top-left
    node("HeartsPanel", rect((0, 1), pivot=(0, 1), pos=(40, -48), size=(420, 200)), [
        {"type": "HPSubPanel", "heartsParent": "#HeartsRow", "heartsPrefab": "#Heart", "scoresPanelGO": "#ScorePill",
         "bonusGemsPanelGO": "#BonusGemsPill", "scoresValueText": "#ScoreValue:Text",
         "bonusGemsValueText": "#BonusGemsValue:Text", "raceGemsPanelGO": "#RaceGemsPill",
         "raceGemsValueText": "#RaceGemsValue:Text"}], [
        node("HeartsRow", rect((0, 1), pivot=(0, 1), pos=(0, 0), size=(420, 84)),
             [{"type": "HorizontalLayoutGroup", "spacing": 12, "childAlignment": "MiddleLeft",
               "childControlWidth": False, "childControlHeight": False,
               "childForceExpandWidth": False, "childForceExpandHeight": False}], [
            node("Heart", rect(size=(84, 76)), [img("Heart", RED_DARK, aspect=True),
                                                {"type": "HPGUIItem"}], [
                node("HeartOn", fill(), [img("Heart", RED, aspect=True)])]),
        ]),
        pill("ScorePill", rect((0, 0), pivot=(0, 0), pos=(0, 0), size=(360, 96)), [
            label("ScoreLabel", rect((0, 0), (0, 1), (0, 0.5), (26, 0), (150, -20)), "hud_score", CAPTION, TEXT_DIM,
                  align="MiddleLeft"),
            node("ScoreValue", rect((0, 0), (1, 1), (1, 0.5), (-24, 0), (-190, -16)), [text(TITLE, "#ffffff", "MiddleRight")]),
        ]),
        # the gems picked up so far, beside the score
        pill("RaceGemsPill", rect((0, 0), pivot=(0, 0), pos=(376, 0), size=(200, 96)), [
            icon("RaceGemIcon", "Gem", GEM, rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(56, 56))),
            node("RaceGemsValue", rect((0, 0), (1, 1), (1, 0.5), (-22, 0), (-104, -16)), [text(TITLE, "#ffffff", "MiddleRight")]),
        ], active=False),
        # the stars earned so far; each lights as the score passes it
        node("HudStars", rect((0, 1), pivot=(0, 1), pos=(296, -10), size=(204, 64)),
             [{"type": "ScoreStarsCue", "litStars": ["#HudStarOn0", "#HudStarOn1", "#HudStarOn2"]}],
             [node(f"HudStar{i}", rect((0, 0.5), pivot=(0, 0.5), pos=(i * 70, 0), size=(62, 62)),
                   [img("Star", "#ffffff38", aspect=True)], [
                  node(f"HudStarOn{i}", fill(), [img("Star", ACCENT, aspect=True)], active=False)])
              for i in range(3)]),
        pill("BonusGemsPill", rect((0, 0), pivot=(0, 0), pos=(0, 0), size=(360, 96)), [
            icon("BonusGemIcon", "Gem", GEM, rect((0, 0.5), pivot=(0, 0.5), pos=(24, 0), size=(64, 64))),
            node("BonusGemsValue", rect((0, 0), (1, 1), (1, 0.5), (-24, 0), (-120, -16)), [text(TITLE, "#ffffff", "MiddleRight")]),
        ], active=False),
    ], active=False),
    # trick messages, over the road ahead of the car
    node("Tricks", rect((0.5, 0.5), pos=(0, 260), size=(1000, 160)), [
        {"type": "DrivingTricksSubPanel", "trickPrefab": "#TrickItem:DrivingTrickItem"}], [
        node("TrickItem", rect(size=(1000, 120)), [
            {"type": "DrivingTrickItem", "moveSpeed": [0, 90]}], [
            # the shadow, then the message over it: the item fills and fades every text
            node("TrickShadow", rect(pos=(6, -8), size=(1000, 120)), [text(HERO, "#140c26e0")]),
            node("TrickText", rect(size=(1000, 120)), [text(HERO, ACCENT)]),
        ], active=False),
    ]),
    node("SpeedText", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -260), size=(600, 50)), [text(CAPTION, TEXT_DIM)]),
    # the white flash of a wreck, over everything
    node("WreckFlash", fill(), [img("Rectangle", "#ffffff00"), {"type": "WreckCue", "flash": "#WreckFlash:Image"}]),
], safe_area=True)
write("MainTopPanel", top)


# ===================================================================== garage bottom panel
def upgrade_button(kind, type_id, method, icon_kids):
    n = kind.capitalize()
    return node(n + "Upgrade", rect(size=(310, 200)), [
        img("RoundedRectangle", WINDOW, 40, 6, WINDOW_EDGE, raycast=True), on_click("MainBottomPanel", method),
        {"type": "CarUpgradeButton", "upgradeType": type_id, "upgradeValueGUIText": f"#{n}Lvl:Text",
         "gemsCostText": f"#{n}Price:Text", "pricePanelGO": f"#{n}PricePanel", "maxPanelGO": f"#{n}MaxPanel",
         "adsPanelGO": f"#{n}AdsPanel", "mainButton": "@SELF:Button", "grayBackGO": f"#{n}Gray"},
        {"type": "LayoutElement", "preferredWidth": 310, "preferredHeight": 200}], [
        node(n + "IconRoot", rect((0, 1), pivot=(0, 1), pos=(20, -18), size=(80, 80)), [], icon_kids),
        label(n + "Name", rect((0, 1), (1, 1), (0, 1), (112, -16), (-126, 44)), "garage_" + kind, CAPTION, TEXT,
              align="MiddleLeft"),
        node(n + "Lvl", rect((0, 1), (1, 1), (0, 1), (112, -60), (-126, 40)), [text(CAPTION, ACCENT, "MiddleLeft")]),
        node(n + "PricePanel", rect((0, 0), (1, 0), (0.5, 0), (0, 16), (-32, 72)),
             [img("RoundedRectangle", YELLOW, 30, 4, YELLOW_EDGE)], [
            icon(n + "PriceGem", "Gem", GEM, rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(48, 48)), 3, "#1b6d85"),
            node(n + "Price", rect((0, 0), (1, 1), (0, 0.5), (76, 0), (-92, -10)), [text(BODY, YELLOW_TEXT, "MiddleCenter")]),
        ]),
        node(n + "AdsPanel", rect((0, 0), (1, 0), (0.5, 0), (0, 16), (-32, 72)),
             [img("RoundedRectangle", GREEN, 30, 4, GREEN_EDGE)], video_icon(n + "Video", (0, 0), 50, "#ffffff"),
             active=False),
        node(n + "MaxPanel", rect((0, 0), (1, 0), (0.5, 0), (0, 16), (-32, 72)),
             [img("RoundedRectangle", "#5b647f", 30, 4, "#3c4358")], [
            label(n + "MaxLabel", fill(6), "garage_max", BODY, "#ffffff")], active=False),
        node(n + "Gray", fill(), [img("RoundedRectangle", "#0a0f24a0", 40)], active=False),
    ])


def video_icon(prefix, pos, size, color):
    """A screen with a play sign."""
    return [node(prefix + "Screen", rect(pos=pos, size=(size * 1.4, size)), [img("RoundedRectangle", color, size * 0.18)], [
        node(prefix + "Play", rect(pos=(size * 0.05, 0), size=(size * 0.5, size * 0.5)), [img("Triangle", GREEN_EDGE, aspect=True)])])]


def calendar_icon(prefix, r):
    """A day sheet: a coloured top band with two rings and the page below."""
    return [node(prefix, r, [img("RoundedRectangle", "#ffffff", 12)], [
        node(prefix + "Band", rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 22)), [img("RoundedRectangle", RED, 10)]),
        node(prefix + "RingL", rect((0.3, 1), pivot=(0.5, 0.5), pos=(0, 2), size=(10, 18)), [img("RoundedRectangle", "#3c4358", 5)]),
        node(prefix + "RingR", rect((0.7, 1), pivot=(0.5, 0.5), pos=(0, 2), size=(10, 18)), [img("RoundedRectangle", "#3c4358", 5)]),
        node(prefix + "Day", rect((0, 0), (1, 1), (0.5, 0.5), (0, -10), (0, -26)), [text(CAPTION, "#3c4358", value="1")]),
    ])]


engine_icon = [node("EngineBolt", fill(), [img("Arrow", ACCENT, aspect=True)])]
def wheel(prefix, r, tyre="#0f1430", rim=TEXT_DIM):
    """A tyre with its rim and hub, drawn as three discs."""
    size = r["sizeDelta"][0]
    return node(prefix, r, [img("Circle", tyre, aspect=True)], [
        node(prefix + "Rim", rect(size=(size * 0.62, size * 0.62)), [img("Circle", rim, aspect=True)]),
        node(prefix + "Hub", rect(size=(size * 0.3, size * 0.3)), [img("Circle", tyre, aspect=True)]),
    ])


wheels_icon = [wheel("Wheel", rect(size=(80, 80)))]
turbo_icon = [node("TurboStar", fill(), [img("Star", "#ff8a3d", aspect=True)])]

bottom = panel_root("MainBottomPanel", [
    {"type": "MainBottomPanel", "newCarIndicatorGO": "#NewCarIndicator", "carMultiplierRoot": "#CarMultiplier",
     "carMultiplierText": "#CarMultiplierValue:Text", "carMultiplierLowPanel": "#CarMultiplierLow",
     "carMultiplierBack": "#CarMultiplier:Image", "carMultiplierOKColor": GREEN, "carMultiplierLowColor": "#e0483c",
     "carMultiplierTextOKColor": "#ffffff", "carMultiplierTextLowColor": "#ffffff",
     "upgradeButtons": ["#EngineUpgrade:CarUpgradeButton", "#WheelsUpgrade:CarUpgradeButton",
                        "#TurboUpgrade:CarUpgradeButton"],
     "campaignOnlyGOs": ["#Upgrades", "#ShopButton", "#RanksButton", "#DailyButton"],
     "dailyDayText": "#DailyCalendarDay:Text"},
], [
    # today's challenge, under the gems
    node("DailyButton", rect((0, 1), pivot=(0, 1), pos=(40, -180), size=(330, 110)),
         [img("RoundedRectangle", ORANGE, 50, 5, ORANGE_EDGE, raycast=True), on_click("MainBottomPanel", "OnDailyButtonClick")],
         calendar_icon("DailyCalendar", rect((0, 0.5), pivot=(0, 0.5), pos=(24, 0), size=(70, 70))) + [
        label("DailyLabel", rect((0, 0), (1, 1), (0, 0.5), (110, 0), (-126, -20)), "garage_daily", BODY, "#ffffff",
              align="MiddleLeft")]),
    node("CarMultiplier", rect((0.5, 0), pivot=(0.5, 0.5), pos=(0, 790), size=(520, 100)),
         [img("RoundedRectangle", GREEN, 50, 5, "#00000040")], [
        label("CarMultiplierLabel", rect((0, 0), (0, 1), (0, 0.5), (34, 0), (200, -30)), "garage_car_multiplier",
              BODY, "#ffffffd0", align="MiddleLeft"),
        node("CarMultiplierValue", rect((1, 0), (1, 1), (1, 0.5), (-34, 0), (240, -16)), [text(TITLE, "#ffffff", "MiddleRight")]),
        node("CarMultiplierLow", rect((0.5, 0), pivot=(0.5, 1), pos=(0, -10), size=(640, 64)),
             [img("RoundedRectangle", "#e0483c", 32)], [
            label("CarMultiplierLowLabel", fill(8), "garage_low_multiplier", CAPTION, "#ffffff")], active=False),
    ]),
    node("Upgrades", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 220), size=(1000, 200)),
         [{"type": "HorizontalLayoutGroup", "spacing": 24, "childAlignment": "MiddleCenter",
           "childControlWidth": False, "childControlHeight": False,
           "childForceExpandWidth": False, "childForceExpandHeight": False}], [
        upgrade_button("engine", 0, "OnEngineBonusButtonClick", engine_icon),
        upgrade_button("wheels", 1, "OnWheelsBonusButtonClick", wheels_icon),
        upgrade_button("turbo", 2, "OnTurboBonusButtonClick", turbo_icon),
    ]),
    node("ShopButton", rect((0, 0), pivot=(0, 0), pos=(40, 40), size=(170, 160)),
         [img("RoundedRectangle", BLUE, 44, 6, BLUE_EDGE, raycast=True), on_click("MainBottomPanel", "OnCarsButtonClick")], [
        node("ShopCarBody", rect(pos=(0, 22), size=(110, 42)), [img("RoundedRectangle", "#ffffff", 16)]),
        node("ShopCarTop", rect(pos=(0, 50), size=(64, 28)), [img("RoundedRectangle", "#ffffff", 12)]),
        wheel("ShopWheelL", rect(pos=(-32, 0), size=(30, 30)), rim="#ffffff"),
        wheel("ShopWheelR", rect(pos=(32, 0), size=(30, 30)), rim="#ffffff"),
        label("ShopLabel", rect((0, 0), (1, 0), (0.5, 0), (0, 10), (-16, 44)), "garage_cars", CAPTION, "#ffffff"),
        node("NewCarIndicator", rect((1, 1), pivot=(0.5, 0.5), pos=(-12, -12), size=(64, 64)),
             [img("Circle", RED, outline=4, ocolor="#ffffff")], [
            label("NewCarMark", fill(4), None, BODY, "#ffffff", value="!")], active=False),
    ]),
    node("RanksButton", rect((1, 0), pivot=(1, 0), pos=(-40, 40), size=(170, 160)),
         [img("RoundedRectangle", BLUE, 44, 6, BLUE_EDGE, raycast=True), on_click("MainBottomPanel", "OnRanksButtonClick")], [
        icon("RanksCrown", "Crown", ACCENT, rect(pos=(0, 24), size=(90, 70))),
        label("RanksLabel", rect((0, 0), (1, 0), (0.5, 0), (0, 10), (-16, 44)), "garage_ranks", CAPTION, "#ffffff"),
    ]),
    node("HoldToRideButton", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(600, 160)),
         [img("RoundedRectangle", GREEN, 60, 8, GREEN_EDGE, raycast=True), {"type": "HoldToRideButton", "panel": "@:MainBottomPanel"}], [
        node("HoldShine", rect((0, 1), (1, 1), (0.5, 1), (0, -12), (-36, 56)), [img("RoundedRectangle", SHINE, 28)]),
        label("HoldLabel", rect((0, 0), (1, 1), (0.5, 0.5), (-44, 0), (-190, -40)), "garage_hold_to_ride", TITLE, "#ffffff"),
        icon("HoldArrow", "Arrow", "#ffffff", rect((1, 0.5), pivot=(1, 0.5), pos=(-34, 0), size=(70, 70))),
    ]),
], safe_area=True)
write("MainBottomPanel", bottom)

# ===================================================================== steering panel and place badge
write("InputPanel", {"name": "InputPanel", "layer": "UI", "active": False,
                     "components": [fill(), {"type": "InputPanel", "animationPanel": "#HoldHint"}],
                     "children": [node("HoldHint", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 200), size=(700, 80)), [], [
                         label("HoldHintLabel", fill(), "garage_hold_to_ride", BODY, TEXT)], active=False)]})

write("UserPlacePanel", {"name": "UserPlacePanel", "layer": "UI", "active": False, "components": [
    rect(pivot=(0.5, 0), size=(170, 110)),
    {"type": "UserPlacePanel", "userPlaceText": "#PlaceText:Text", "userPlaceCrown": "#PlaceCrown:Image",
     "positionUpDelta": 2.2}], "children": [
    node("PlaceBadge", rect(pivot=(0.5, 0), pos=(0, 0), size=(170, 90)), [img("RoundedRectangle", PILL, 45, 5, ACCENT)], [
        node("PlaceText", fill(8), [text(TITLE, "#ffffff")]),
        icon("PlaceCrown", "Crown", ACCENT, rect(size=(100, 70)), active=False),
    ]),
]})


# ===================================================================== dialogs
def dialog_button(name, panel, method, key, color, edge, txt_color="#ffffff", size=(360, 150), pos=(0, 0),
                  anchor=(0.5, 0.5), pivot=(0.5, 0.5), extra=(), active=True):
    return button(name, rect(anchor, pivot=pivot, pos=pos, size=size), panel, method, color, edge, [
        label(name + "Label", fill(20), key, BUTTON, txt_color)] + list(extra), active=active)


pause = panel_root("PausePanel", [{"type": "PausePanel", "canReceiveGlobalBackButtonClick": True,
                                   "scoresValueText": "#PauseScoreValue:Text"}],
                   window("PauseWindow", (860, 880), header("pause_header") + [
                       label("PauseScoreLabel", rect((0, 1), (1, 1), (0.5, 1), (0, -240), (-100, 60)), "hud_score",
                             BODY, TEXT_DIM),
                       node("PauseScoreValue", rect((0, 1), (1, 1), (0.5, 1), (0, -300), (-100, 110)), [text(HERO, "#ffffff")]),
                       dialog_button("ResumeButton", "PausePanel", "OnResumeButtonClick", "pause_resume", GREEN, GREEN_EDGE,
                                     size=(640, 150), anchor=(0.5, 0), pivot=(0.5, 0), pos=(0, 230)),
                       dialog_button("GarageButton", "PausePanel", "OnQuitToGarageButtonClick", "pause_to_garage", YELLOW,
                                     YELLOW_EDGE, YELLOW_TEXT, size=(640, 130), anchor=(0.5, 0), pivot=(0.5, 0), pos=(0, 64)),
                   ]), raycast_backdrop=True)
write("PausePanel", pause)


def star(name, color, active=True):
    return node(name, rect(size=(190, 190)), [img("Star", color, outline=8, ocolor="#00000030", aspect=True),
                                              {"type": "LayoutElement", "preferredWidth": 190, "preferredHeight": 190}],
                active=active)


def share_button(name, method, key, glyph):
    """A blue button of the share row: a sheet glyph and its word."""
    kids = [node(name + "Sheet", rect((0, 0.5), pivot=(0, 0.5), pos=(30, 4), size=(40, 50)),
                 [img("RoundedRectangle", "#ffffff", 8, 4, "#ffffff")], [
                node(name + "SheetBack", rect(pos=(-10, -10), size=(40, 50)), [img("RoundedRectangle", "#ffffff80", 8)])]),
            label(name + "Label", rect((0, 0), (1, 1), (0.5, 0.5), (40, 0), (-110, -30)), key, BODY, "#ffffff")]
    return node(name, rect(size=(360, 110)),
                [img("RoundedRectangle", BLUE, 40, 5, BLUE_EDGE, raycast=True), on_click("RunSharing", method, False),
                 {"type": "LayoutElement", "preferredWidth": 360, "preferredHeight": 110}], kids)


def toast(name, r):
    """A short note laid over its row, hidden until something is said."""
    return node(name, r, [img("RoundedRectangle", "#0a0f24f0", 40, 4, ACCENT), {"type": "LayoutElement", "ignoreLayout": True}], [
        node(name + "Text", fill(16), [text(CAPTION, "#ffffff", wrap=True)])], active=False)


result = panel_root("RaceFinishedPanel", [
    # gone to the next garage this long after the reward is taken: the gems are home by then
    {"type": "RaceFinishedPanel", "canReceiveGlobalBackButtonClick": True, "animationDelayForBonuses": 1.0,
     "bonusAdMultiplierText": "#VideoBonusLabel:Text", "bonusAdAdditionalGemsText": "#VideoGemsValue:Text",
     "justClaimBonusText": "#ClaimGemsValue:Text", "levelNumText": "#ResultTrackValue:Text",
     "scoresValueText": "#ResultScoreValue:Text", "collectedGemsValueText": "#ResultGemsValue:Text",
     "justClaimBonusButtonGO": "#ClaimButton", "gameIconForGemsAnimationFromAds": "#VideoGemsGem",
     "gameIconForGemsAnimationFromJusrClaim": "#ClaimGemsGem", "noHPImageGO": "#NoHP", "activeStarGO": "#StarOn",
     "passiveStarGO": "#StarOff", "starsParent": "#Stars", "scoresPanelGO": "#ResultScorePanel",
     "collectedGemsPanelGO": "#ResultGemsPanel", "unlockTipPanelGO": "#UnlockTip", "watchAdButtonGO": "#VideoButton",
     "slideInWindow": "#ResultWindow:RectTransform",
     "campaignOnlyGOs": ["#ResultHeader", "#ResultTrack"], "dailyOnlyGOs": ["#ResultDailyHeader", "#ResultDailyBest"],
     "dailyBestText": "#ResultDailyBestValue:Text", "dailyVerdictText": "#ResultDailyVerdict:Text", "dailyNewBestGO": "#ResultDailyNewBest",
     "shareButtonGOs": ["#CopyCodeButton", "#PasteCodeButton"]},
    {"type": "RunSharing", "toastGO": "#ResultToast", "toastText": "#ResultToastText:Text"}],
    # The window grows to what it holds: without a video the claim button moves up under the score
    # and the window closes in around it instead of leaving the video's place empty.
    [node("ResultWindow", rect(size=(940, 1260)), [
        {"type": "VerticalLayoutGroup", "spacing": 20, "childAlignment": "UpperCenter",
         "padding": {"left": 0, "right": 0, "top": 50, "bottom": 60},
         "childControlWidth": False, "childControlHeight": False,
         "childForceExpandWidth": False, "childForceExpandHeight": False},
        {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}], [
        node("ResultWindowShadow", rect((0, 0), (1, 1), pos=(0, -18), size=(0, 0)), [img("RoundedRectangle", "#00000073", 60),
                                                                      {"type": "LayoutElement", "ignoreLayout": True}]),
        node("ResultWindowBack", fill(), [img("RoundedRectangle", WINDOW, 60, 6, WINDOW_EDGE, raycast=True),
                                          {"type": "LayoutElement", "ignoreLayout": True}]),
        label("ResultHeader", rect(size=(840, 100)), "race_finished_header", TITLE, ACCENT),
        label("ResultDailyHeader", rect(size=(840, 100)), "daily_header", TITLE, ORANGE),
        # the day's best (this attempt included), with a badge when this attempt set it
        node("ResultDailyBest", rect(size=(840, 70)), [], [
            node("ResultDailyBestValue", rect((0, 0), (1, 1), (0.5, 0.5), (-125, 0), (-250, 0)), [text(BODY, TEXT_DIM, "MiddleRight")]),
            node("ResultDailyNewBest", rect((1, 0.5), pivot=(1, 0.5), pos=(-20, 0), size=(230, 64)),
                 [img("RoundedRectangle", ACCENT, 32, 4, "#b8860b")], [
                label("ResultDailyNewBestLabel", fill(6), "daily_new_best", CAPTION, "#2a1a00")], active=False),
        ], active=False),
        # what the server made of the attempt: verified and its place, refused, waiting or offline
        node("ResultDailyVerdict", rect(size=(840, 60)), [text(CAPTION, GEM, wrap=True, bold=False)], active=False),
        node("ResultTrack", rect(size=(420, 70)), [
            {"type": "HorizontalLayoutGroup", "spacing": 16, "childAlignment": "MiddleCenter",
             "childControlWidth": False, "childControlHeight": False,
             "childForceExpandWidth": False, "childForceExpandHeight": False}], [
            node("ResultTrackLabel", rect(size=(220, 70)), [text(BODY, TEXT_DIM, "MiddleRight"), loc("garage_track", True)]),
            node("ResultTrackValue", rect(size=(160, 70)), [text(TITLE, "#ffffff", "MiddleLeft")]),
        ]),
        node("Stars", rect(size=(700, 220)), [
            {"type": "HorizontalLayoutGroup", "spacing": 24, "childAlignment": "MiddleCenter",
             "childControlWidth": False, "childControlHeight": False,
             "childForceExpandWidth": False, "childForceExpandHeight": False}], [
            star("StarOn", ACCENT), star("StarOff", STAR_OFF)]),
        node("NoHP", rect(size=(700, 220)), [], [
            icon("NoHPHeart", "Heart", RED_DARK, rect(pos=(0, 30), size=(150, 135)), 6, RED),
            label("NoHPLabel", rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 60)), "race_finished_no_hp", BODY, RED),
        ], active=False),
        # a bonus level shows its gems in the stars' place
        node("ResultGemsPanel", rect(size=(700, 170)), [], [
            label("ResultGemsLabel", rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 50)), "race_finished_collected_gems",
                  CAPTION, TEXT_DIM),
            gem_amount("ResultGemsAmount", "ResultGemsValue", rect((0.5, 0), pivot=(0.5, 0), size=(500, 100)), HERO, "#ffffff"),
        ], active=False),
        node("ResultScorePanel", rect(size=(700, 150)), [], [
            label("ResultScoreLabel", rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 50)), "hud_score", CAPTION, TEXT_DIM),
            node("ResultScoreValue", rect((0, 0), (1, 0), (0.5, 0), (0, 0), (0, 100)), [text(HERO, "#ffffff")]),
        ]),
        node("UnlockTip", rect(size=(800, 110)),
             [img("RoundedRectangle", "#10173a", 30)], [
            label("UnlockTipLabel", fill(16), "race_finished_unlock_tip", CAPTION, TEXT, upper=False, wrap=True)],
             active=False),
        # the video doubles (or more) the reward; the claim button comes a moment later
        button("VideoButton", rect(size=(760, 190)), "RaceFinishedPanel",
               "OnWatchBonusAddButtonClick", GREEN, GREEN_EDGE,
               video_icon("VideoBtn", (-270, 0), 70, "#ffffff") + [
                   node("VideoBonusLabel", rect((0.5, 0.5), pivot=(0.5, 0.5), pos=(10, 34), size=(330, 70)),
                        [text(BUTTON, "#ffffff")]),
                   gem_amount("VideoGems", "VideoGemsValue", rect((0.5, 0.5), pivot=(0.5, 0.5), pos=(40, -40), size=(360, 70)),
                              TITLE, "#ffffff"),
               ], radius=60),
        # its place is kept while it waits, so the window does not jump when it comes
        node("ClaimSlot", rect(size=(620, 140)), [], [
            button("ClaimButton", fill(), "RaceFinishedPanel",
                   "OnJustClaimButtonClick", YELLOW, YELLOW_EDGE, [
                       node("ClaimLabel", rect((0, 0), (0, 1), (0, 0.5), (36, 0), (300, -30)),
                            [text(BUTTON, YELLOW_TEXT, "MiddleLeft"), loc("race_finished_claim", True)]),
                       gem_amount("ClaimGems", "ClaimGemsValue", rect((1, 0.5), pivot=(1, 0.5), pos=(-20, 0), size=(250, 80)),
                                  TITLE, YELLOW_TEXT),
                   ], active=False)]),
        # the run as a code for a friend, and a friend's code for today's challenge
        node("ShareRow", rect(size=(760, 110)), [
            {"type": "HorizontalLayoutGroup", "spacing": 40, "childAlignment": "MiddleCenter",
             "childControlWidth": False, "childControlHeight": False,
             "childForceExpandWidth": False, "childForceExpandHeight": False}], [
            share_button("CopyCodeButton", "OnCopyButtonClick", "share_copy", "Copy"),
            share_button("PasteCodeButton", "OnPasteButtonClick", "share_paste", "Paste"),
            toast("ResultToast", rect(pos=(0, 0), size=(760, 110))),
        ]),
    ]),
        # paper over the window when the car arrived in one piece
        node("Confetti", rect(pos=(0, 420), size=(10, 10)), [{"type": "ConfettiBurst", "piecePrefab": "#ConfettiPiece:Image"}], [
            node("ConfettiPiece", rect(size=(24, 36)), [img("Rectangle", "#ffffff")], active=False)]),
    ], raycast_backdrop=True)
write("RaceFinishedPanel", result)

def daily_board_row(i):
    # hidden until the board comes; the player's own row is tinted by the panel; a tap on another's
    # takes its run as the friend's ghost
    tap = {"type": "Button", "pressedScale": 1, "pressedColor": "#d0d0d0",
           "onClick": [{"target": "@:DailyChallengePanel", "method": "OnBoardRowClick", "argument": i}]}
    return node(f"Row{i}", rect((0, 1), (1, 1), (0.5, 1), (0, -50 * i), (0, 48)), [img("RoundedRectangle", "#00000000", 20, raycast=True), tap], [
        node("Rank", rect((0, 0), (0, 1), (0, 0.5), (10, 0), (90, 0)), [text(CAPTION, ACCENT, "MiddleLeft")]),
        node("Name", rect((0, 0), (1, 1), (0, 0.5), (110, 0), (-330, 0)), [text(CAPTION, TEXT, "MiddleLeft", bold=False)]),
        node("Score", rect((1, 0), (1, 1), (1, 0.5), (-10, 0), (200, 0)), [text(CAPTION, "#ffffff", "MiddleRight")]),
    ], active=False)


daily = panel_root("DailyChallengePanel", [
    {"type": "DailyChallengePanel", "canReceiveGlobalBackButtonClick": True, "dateText": "#DailyDate:Text",
     "bestText": "#DailyBest:Text", "rewardText": "#DailyReward:Text", "carText": "#DailyCar:Text",
     "boardStatusText": "#DailyBoardStatus:Text"},
    {"type": "RunSharing", "toastGO": "#DailyToast", "toastText": "#DailyToastText:Text",
     "friendText": "#DailyFriend:Text"}], [
    node("DailyCardShadow", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -298), size=(960, 1060)), [img("RoundedRectangle", "#00000073", 60)]),
    node("DailyCard", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -280), size=(960, 1060)),
         [img("RoundedRectangle", WINDOW, 60, 6, ORANGE, raycast=True)], [
        node("DailyBadge", rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, 0), size=(420, 84)),
             [img("RoundedRectangle", ORANGE, 42, 5, ORANGE_EDGE)], [
            label("DailyHeader", fill(8), "daily_header", BODY, "#ffffff")]),
        node("DailyDate", rect((0, 1), (1, 1), (0.5, 1), (0, -60), (-80, 60)), [text(BODY, TEXT_DIM)]),
        node("DailyBest", rect((0, 1), (1, 1), (0.5, 1), (0, -124), (-80, 100)), [text(TITLE, ACCENT)]),
        node("DailyCar", rect((0, 1), (1, 1), (0.5, 1), (0, -230), (-100, 100)), [text(CAPTION, TEXT, wrap=True, bold=False)]),
        node("DailyRewardRow", rect((0, 1), (1, 1), (0.5, 1), (0, -336), (-100, 70)), [], [
            icon("DailyRewardGem", "Gem", GEM, rect((0, 0.5), pivot=(0, 0.5), pos=(0, 0), size=(56, 56))),
            node("DailyReward", rect((0, 0), (1, 1), (0, 0.5), (70, 0), (-70, 0)), [text(CAPTION, TEXT, "MiddleLeft", wrap=True)]),
        ]),
        node("DailyFriend", rect((0, 1), (1, 1), (0.5, 1), (0, -410), (-100, 60)), [text(CAPTION, GEM)], active=False),
        # the day's board: the best five and the player's own place, or why it cannot be had
        label("DailyBoardHeader", rect((0, 1), (1, 1), (0.5, 1), (0, -480), (-100, 56)), "daily_board_header", BODY, ORANGE),
        node("DailyBoardStatus", rect((0, 1), (1, 1), (0.5, 1), (0, -550), (-120, 200)),
             [text(CAPTION, TEXT_DIM, wrap=True, bold=False)]),
        node("DailyBoard", rect((0, 1), (1, 1), (0.5, 1), (0, -540), (-100, 300)), [], [
            daily_board_row(i) for i in range(6)]),
        dialog_button("DailyBackButton", "DailyChallengePanel", "OnBackButtonClick", "daily_back", "#5b647f", "#3c4358",
                      size=(380, 130), anchor=(0, 0), pivot=(0, 0), pos=(50, 50)),
        node("DailyPasteButton", rect((1, 0), pivot=(1, 0), pos=(-50, 50), size=(420, 130)),
             [img("RoundedRectangle", BLUE, 48, 6, BLUE_EDGE, raycast=True), on_click("RunSharing", "OnPasteButtonClick", False)], [
            label("DailyPasteLabel", fill(20), "share_paste_friend", BODY, "#ffffff")]),
        toast("DailyToast", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 200), size=(860, 110))),
    ]),
], safe_area=True)
write("DailyChallengePanel", daily)


def link_button(name, method, key, pos):
    return node(name, rect((0.5, 0), pivot=(0.5, 0), pos=pos, size=(400, 90)),
                [img("RoundedRectangle", "#10173a", 45, 4, BLUE, raycast=True), on_click("PrivacyPanel", method)], [
        label(name + "Label", fill(12), key, CAPTION, "#8fb4ff", upper=False)])


privacy = panel_root("PrivacyPanel", [{"type": "PrivacyPanel", "canReceiveGlobalBackButtonClick": True}],
                     window("PrivacyWindow", (940, 1120), header("privacy_header") + [
                         label("PrivacyBody", rect((0, 1), (1, 1), (0.5, 1), (0, -210), (-100, 380)), "privacy_body", BODY,
                               TEXT, upper=False, wrap=True, align="MiddleCenter", bold=False),
                         link_button("TermsButton", "OnTermsButtonClick", "privacy_terms", (-215, 400)),
                         link_button("PolicyButton", "OnPrivacyButtonClick", "privacy_policy", (215, 400)),
                         dialog_button("AcceptButton", "PrivacyPanel", "OnAccepButtonClick", "privacy_accept", GREEN,
                                       GREEN_EDGE, size=(640, 160), anchor=(0.5, 0), pivot=(0.5, 0), pos=(0, 200)),
                         node("QuitButton", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 60), size=(400, 100)),
                              [img("RoundedRectangle", "#00000000", 30, raycast=True), on_click("PrivacyPanel", "OnQuitButtonClick")],
                              [label("QuitLabel", fill(), "privacy_quit", BODY, TEXT_DIM)]),
                     ]), raycast_backdrop=True)
write("PrivacyPanel", privacy)

get_car = panel_root("GetCarPanel", [{"type": "GetCarPanel", "canReceiveGlobalBackButtonClick": True,
                                      "header": "#GetCarName:Text", "paintBody": "#GetCarBody:Image",
                                      "paintRoof": "#GetCarTop:Image"}],
                     window("GetCarWindow", (900, 900), [
                         label("GetCarTitle", rect((0, 1), (1, 1), (0.5, 1), (0, -50), (-200, 70)), "get_car_title", BODY,
                               TEXT_DIM),
                         node("GetCarName", rect((0, 1), (1, 1), (0.5, 1), (0, -120), (-120, 110)), [text(TITLE, ACCENT)]),
                         node("GetCarArt", rect((0.5, 0.5), pos=(0, 60), size=(420, 220)), [img("Circle", "#2a3570")], [
                             node("GetCarBody", rect(pos=(0, 0), size=(300, 90)), [img("RoundedRectangle", RED, 30)]),
                             node("GetCarTop", rect(pos=(0, 70), size=(170, 60)), [img("RoundedRectangle", "#ff8aa0", 20)]),
                             wheel("GetCarWheelL", rect(pos=(-90, -46), size=(74, 74)), rim=TEXT),
                             wheel("GetCarWheelR", rect(pos=(90, -46), size=(74, 74)), rim=TEXT),
                         ]),
                         label("GetCarBodyText", rect((0, 0), (1, 0), (0.5, 0), (0, 240), (-120, 70)), "get_car_body",
                               BODY, TEXT, upper=False),
                         button("WatchButton", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 64), size=(600, 150)), "GetCarPanel",
                                "OnWatchButtonClick", GREEN, GREEN_EDGE,
                                video_icon("WatchVideo", (-190, 0), 60, "#ffffff") + [
                                    label("WatchLabel", rect((0, 0), (1, 1), (0.5, 0.5), (50, 0), (-220, -30)),
                                          "get_car_watch", BUTTON, "#ffffff")]),
                         node("GetCarClose", rect((1, 1), pivot=(0.5, 0.5), pos=(-20, -20), size=(100, 100)),
                              [img("Circle", "#5b647f", outline=6, ocolor="#3c4358", raycast=True),
                               on_click("GetCarPanel", "OnQuitButtonClick")],
                              [label("GetCarCloseX", fill(10), None, TITLE, "#ffffff", value="×")]),
                     ]), raycast_backdrop=True)
write("GetCarPanel", get_car)
