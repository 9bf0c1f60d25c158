/*
 * Keeps seven colour sets in a fixed table, turns one into an application style sheet by replacing
 * @-named placeholders, and lets TSkinData switch that sheet on or off for the whole application.
 * TSkinData holds the loaded index and the active flag; apply sets the sheet of that index while
 * active and clears it otherwise. ContrastRatio compares two colours by relative luminance, for
 * checking that text stays readable on its background.
 */
#include "platform/skins.h"

#include <QApplication>
#include <cmath>

namespace {

// The name is UTF-8 and is converted by TSkinStore::Name.
struct Skin {
    const char* name;
    TSkinColors colors;
};

// window, text, base, baseText, accent, accentText, button, buttonText, border
const Skin kSkins[] = {
    {"默认风格",
     {"#E8EDF3", "#1B2430", "#FFFFFF", "#1B2430", "#3A6EA5", "#FFFFFF", "#D5DEE9", "#1B2430",
      "#9AAAC0"}},
    {"天空蓝",
     {"#DDF0FB", "#0E2A3B", "#FFFFFF", "#0E2A3B", "#1A6FA3", "#FFFFFF", "#BFE3F6", "#0E2A3B",
      "#7FC0E3"}},
    {"银灰风格",
     {"#E2E3E5", "#202124", "#F7F7F8", "#202124", "#5F6368", "#FFFFFF", "#CACCD0", "#202124",
      "#9AA0A6"}},
    {"白色水晶",
     {"#FBFCFD", "#22272E", "#FFFFFF", "#22272E", "#D9E2EC", "#1C2530", "#F0F3F7", "#22272E",
      "#C3CFDB"}},
    {"淡蓝世界",
     {"#EAF3FF", "#0B2545", "#F8FBFF", "#0B2545", "#8DB8E8", "#0B2545", "#D3E5FA", "#0B2545",
      "#9DBFE6"}},
    {"深蓝",
     {"#C9D6EA", "#0A1A33", "#F2F6FC", "#0A1A33", "#0F2A5C", "#FFFFFF", "#1E3F7A", "#FFFFFF",
      "#0F2A5C"}},
    {"绿色水晶",
     {"#E6F4EA", "#10281A", "#FAFFFB", "#10281A", "#2E7D4F", "#FFFFFF", "#C8E6D2", "#10281A",
      "#8CC9A4"}},
};

// Relative luminance of an sRGB colour: each channel is scaled to 0 to 1, linearised, then
// weighted. Example: white gives 1.0 and black 0.0, so their contrast ratio is 1.05 / 0.05 = 21.
double luminance(const QColor& c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Name, Colors and StyleSheet index the table directly, so callers keep the index between 0 and
// Count() - 1.
int TSkinStore::Count() {
    return int(std::size(kSkins));
}

QString TSkinStore::Name(int index) {
    return QString::fromUtf8(kSkins[index].name);
}

TSkinColors TSkinStore::Colors(int index) {
    return kSkins[index].colors;
}

QString TSkinStore::StyleSheet(int index) {
    const TSkinColors& c = kSkins[index].colors;
    QString sheet = QStringLiteral(R"(
QMainWindow, #centralwidget, #pnlMain, #pnlRight, #tabGameList, #tabPlaing, #tagRem, #tabSort, #tabColl,
#tabSearch, #tabSetting, #pnlListTop, #pnlCollTop, #pnlSearchTop, #pnlProg { background: @window; }
QLabel, QCheckBox, QRadioButton { color: @text; }
QGroupBox { color: @accent; border: 1px solid @border; border-radius: 4px; margin-top: 8px; padding-top: 6px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }
QTabWidget::pane { border: 1px solid @border; top: -1px; }
QTabBar::tab { background: @button; color: @buttonText; border: 1px solid @border; padding: 4px 10px; }
QTabBar::tab:selected { background: @accent; color: @accentText; }
QTreeView, QTreeWidget, QListView, QPlainTextEdit, QLineEdit, QComboBox {
    background: @base; color: @baseText; border: 1px solid @border; selection-background-color: @accent;
    selection-color: @accentText; }
QComboBox QAbstractItemView { background: @base; color: @baseText; }
QHeaderView::section { background: @accent; color: @accentText; border: 0; padding: 3px; }
QPushButton { background: @button; color: @buttonText; border: 1px solid @border; border-radius: 3px; padding: 3px 8px; }
QPushButton:hover { border-color: @accent; }
QPushButton:disabled { color: @border; }
QStatusBar { background: @accent; }
QStatusBar QLabel { color: @accentText; border: 0; }
QProgressBar { background: @base; border: 1px solid @border; }
QProgressBar::chunk { background: @accent; }
QMenu { background: @base; color: @baseText; border: 1px solid @border; }
QMenu::item:selected { background: @accent; color: @accentText; }
)");
    // Each longer name comes before the shorter name it starts with (@baseText before @base,
    // @accentText before @accent, @buttonText before @button); otherwise replacing @base would
    // also hit the start of @baseText. colour.name() gives the #rrggbb form.
    const std::pair<const char*, QColor> names[] = {
        {"@window", c.window},         {"@text", c.text},
        {"@baseText", c.baseText},     {"@base", c.base},
        {"@accentText", c.accentText}, {"@accent", c.accent},
        {"@buttonText", c.buttonText}, {"@button", c.button},
        {"@border", c.border}};
    for (const auto& [name, colour] : names)
        sheet.replace(QLatin1String(name), colour.name());
    return sheet;
}

void TSkinData::LoadFromStore(int index) {
    // An index outside the store leaves the loaded skin and the look unchanged.
    if (index < 0 || index >= TSkinStore::Count())
        return;
    loaded_ = index;
    if (active_)
        apply();
}

void TSkinData::SetActive(bool active) {
    // Activating with no skin loaded leaves the engine inactive; apply runs either way, so turning
    // it off clears the sheet.
    active_ = active && loaded_ >= 0;
    apply();
}

void TSkinData::apply() const {
    // An empty style sheet returns the whole application to the plain look.
    qApp->setStyleSheet(active_ ? TSkinStore::StyleSheet(loaded_) : QString());
}
