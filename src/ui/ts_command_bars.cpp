/*
 * Turns the menu settings into the main window's menu bar and one toolbar. Build clears what was
 * there and then takes one of two paths. BuildRich gives each planned menu entry its icon, each
 * planned button a three-state picture and the bar the publisher's colours. BuildPlain makes fixed
 * header and drop-down slots that are refilled from the settings whenever a header is clicked.
 * Both paths add buttons through AddButton and then dock or remove the toolbar. Button pictures
 * come from LoadImages, every action hands its menu item key to the run function, and the bar
 * colours follow the desktop colour scheme when it changes.
 */
#include "ui/ts_command_bars.h"

#include <QMenuBar>
#include <QPalette>
#include <QProxyStyle>
#include <algorithm>

#include "commands/toolbar_images.h"
#include "commands/ts_run_menu_item.h"
#include "commands/ts_toolbar_plan.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "ui/accessibility/accessible_names.h"
#include "ui/desktop/desktop_color_scheme.h"
#include "ui/picture_file.h"
#include "ui/plain_text.h"
#include "ui/twips.h"

namespace folia::ui {

namespace {

constexpr int kButtonPixels = 32;
constexpr int kMenuPixels = 16;
// The width of the side host at the left or right edge.
constexpr long kSideHostTwips = 1000;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

int Component(int32_t value) {
    // Colour values outside a byte are pinned: 300 gives 255 and -4 gives 0.
    return std::clamp<int32_t>(value, 0, 255);
}

// The application's style without widget animations.
class NoLayoutAnimationStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // A zero duration makes widgets that read this hint change state at once instead of
        // animating.
        if (hint == QStyle::SH_Widget_Animation_Duration) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

tsCommandBars::tsCommandBars(QMainWindow& window, QToolBar& toolbar, RunKey run,
                             SettingsSource settings)
    : QObject(&window),
      window_(window),
      toolbar_(toolbar),
      run_(std::move(run)),
      settings_(std::move(settings)) {
    // The window's layout places the toolbar and the central widget at once, never through
    // property animations: redrawing the work area on a resize can wait for the engine in a
    // nested event loop, and a layout pass run from there would delete an animation that is
    // still starting.
    auto* style = new NoLayoutAnimationStyle;
    // setStyle does not take ownership, so the window as parent deletes the style along with
    // itself.
    style->setParent(&window_);
    toolbar_.setStyle(style);
    if (QWidget* central = window_.centralWidget()) central->setStyle(style);
    // Connected with this object as context, so the connection ends when the command bars are
    // destroyed.
    connect(&ApplicationColorScheme(), &DesktopColorScheme::changed, this,
            [this] { ApplyBarColours(); });
}

void tsCommandBars::LoadImages(const std::string& folder, const QColor& mask) {
    // Both lists are rebuilt from scratch so that no image index refers to a picture of an earlier
    // folder.
    table_.Clear();
    pictures_.clear();
    for (const std::string& name : tsToolbarImageTable::ImageFiles(folder)) {
        const std::string path = JoinPath(folder, name);
        auto picture = std::make_shared<BitmapPicture>(Text(path), mask);
        // An unreadable file is logged and skipped without a table entry, so table_ and pictures_
        // grow in step.
        if (!picture->Readable()) {
            DebugLog("Cannot read the button picture " + path);
            continue;
        }
        pictures_.push_back(std::move(picture));
        table_.Add(name);
    }
}

BitmapPicturePtr tsCommandBars::Picture(int index) const {
    // Any index outside the loaded pictures, including -1, gives no picture.
    if (index < 0 || static_cast<size_t>(index) >= pictures_.size()) return nullptr;
    return pictures_[static_cast<size_t>(index)];
}

QIcon tsCommandBars::ButtonIcon(const std::string& imageData) const {
    // Without image data, or with no pictures loaded, the button gets an empty icon.
    if (!tsHasImage(imageData) || pictures_.empty()) return QIcon();
    auto picture = [&](const char* state) { return Picture(table_.Lookup(imageData, state)); };
    return BitmapIcon(kButtonPixels, picture("ENABLED"), picture("DISABLED"), picture("HOT"));
}

QIcon tsCommandBars::PlainButtonIcon(const std::string& imageData) const {
    return BitmapIcon(kButtonPixels, Picture(tsHasImage(imageData) ? table_.Find(imageData) : -1));
}

QIcon tsCommandBars::MenuIcon(const std::string& imageData) const {
    return BitmapIcon(
        kMenuPixels,
        Picture(tsHasImage(imageData) ? table_.Find(tsImageKey(imageData, "ENABLED")) : -1));
}

void tsCommandBars::ApplyBarColours() {
    // Plain bars, and bars without a publisher colour, keep whatever palette they were given.
    if (plain_ || !hostColours_) return;
    // The publisher's colour or picture is made for dark captions; the dark scheme's bar takes
    // the window's colours instead.
    const bool dark = ApplicationColorScheme().Current() == ColorScheme::Dark;
    // An empty QPalette gives the toolbar the application's palette.
    toolbar_.setPalette(dark ? QPalette() : hostPalette_);
    toolbar_.setAutoFillBackground(true);
}

void tsCommandBars::Clear() {
    // QMenuBar::clear deletes the actions it owns, the plain headers among them, so headers_ must
    // be emptied too.
    window_.menuBar()->clear();
    toolbar_.clear();
    buttons_.clear();
    headers_.clear();
    dropDownSlots_.clear();
    // Deleting the drop-down deletes its slot actions as well, which is why dropDownSlots_ was
    // emptied above.
    delete dropDown_;
    dropDown_ = nullptr;
    built_ = false;
}

void tsCommandBars::Build(const tsMenuSettings& settings, const tsToolbarState& state, bool plain,
                          const std::string& configFolder) {
    Clear();
    plain_ = plain;
    // built_ is set before the early return, so Built() reports false for a window without bars.
    built_ = settings.GetShow();
    if (!built_) {
        // Nothing to show: the window has no command bars at all.
        window_.menuBar()->hide();
        // The empty bars still go through tsPlaceToolbars with hidden set to true, which takes the
        // toolbar out of the window.
        tsPlaceToolbars(state.Position, true);
        return;
    }
    window_.menuBar()->show();
    if (plain) {
        BuildPlain(settings, state);
    } else {
        BuildRich(settings, state, configFolder);
    }
    // A toolbar with no buttons is removed even when the state wants it shown.
    tsPlaceToolbars(state.Position, state.Hidden || buttons_.empty());
}

void tsCommandBars::AddButton(const std::string& key, const std::string& caption,
                              const std::string& toolTip, const std::string& imageData,
                              const QIcon& icon) {
    QAction* action = toolbar_.addAction(icon, Text(caption));
    action->setToolTip(PlainToolTip(Text(toolTip)));
    action->setObjectName(Text(key));
    // The key is copied into the lambda, so the button can still run it after the caller's string
    // is gone.
    connect(action, &QAction::triggered, this, [this, key] { run_(key); });
    // A screen reader names the button by its caption, else by its tool tip (buttons that show
    // only their picture), and reads the tool tip as its description.
    const QString shown = QString(Text(caption)).remove(QLatin1Char('&')).trimmed();
    // Tab walks the buttons once F6 has brought the focus to the toolbar.
    if (QWidget* widget = toolbar_.widgetForAction(action)) widget->setFocusPolicy(Qt::TabFocus);
    // With a caption, the tool tip becomes the description; without one, the tool tip is the name
    // and there is no description.
    SetAccessibleText(toolbar_.widgetForAction(action), shown.isEmpty() ? action->toolTip() : shown,
                      shown.isEmpty() ? QString() : action->toolTip());
    buttons_.push_back({action, key, imageData, icon});
}

void tsCommandBars::BuildRich(const tsMenuSettings& settings, const tsToolbarState& state,
                              const std::string& configFolder) {
    tsCommandBarPlan plan = tsPlanCommandBars(settings, state.Hidden, false);

    // The toolbar's host colour, or its background picture.
    QPalette palette;
    palette.setColor(QPalette::Window,
                     QColor(Component(settings.bkgColorRed), Component(settings.bkgColorGreen),
                            Component(settings.bkgColorBlue)));
    // A readable "tsbkg.tbx" picture replaces the plain colour as the Window brush; otherwise the
    // colour stays and the miss is logged.
    if (settings.BKGtype == "IMAGE") {
        const std::string path = JoinPath(configFolder, "tsbkg.tbx");
        QPixmap background;
        if (LoadPicture(background, path)) {
            palette.setBrush(QPalette::Window, QBrush(background));
        } else {
            DebugLog("No toolbar background picture " + path);
        }
    }
    hostPalette_ = palette;
    // hostColours_ must be set before ApplyBarColours, which does nothing without it.
    hostColours_ = true;
    ApplyBarColours();
    toolbar_.setIconSize(QSize(kButtonPixels, kButtonPixels));
    toolbar_.setToolButtonStyle(settings.ShowButtonText ? Qt::ToolButtonTextUnderIcon
                                                        : Qt::ToolButtonIconOnly);

    for (const tsPlannedMenu& menu : plan.Menus) {
        QMenu* top = window_.menuBar()->addMenu(Text(menu.Caption));
        top->setObjectName(Text(menu.Key));
        for (const tsPlannedEntry& entry : menu.Entries) {
            QAction* action = top->addAction(MenuIcon(entry.ImageData), Text(entry.Caption));
            action->setObjectName(Text(entry.Key));
            // The built-in action an entry runs, so that the window can place its own entries
            // around it (Exit stays last).
            tsMenuRun run = ResolveMenuItem(settings, entry.Key);
            // Only built-in entries carry data; all other entries leave it empty.
            if (run.Operation == tsMenuOperation::BuiltIn) action->setData(Text(run.Data1));
            const std::string key = entry.Key;
            connect(action, &QAction::triggered, this, [this, key] { run_(key); });
        }
    }
    for (const tsPlannedButton& button : plan.Buttons) {
        AddButton(button.Key, button.Caption, button.ToolTip, button.ImageData,
                  ButtonIcon(button.ImageData));
    }
}

void tsCommandBars::BuildPlain(const tsMenuSettings& settings, const tsToolbarState& state) {
    tsCommandBarPlan plan = tsPlanCommandBars(settings, state.Hidden, true);
    // Plain bars use the window's palette, and ApplyBarColours then leaves them alone when the
    // scheme changes.
    hostColours_ = false;
    toolbar_.setPalette(QPalette());
    toolbar_.setAutoFillBackground(false);
    toolbar_.setIconSize(QSize(kButtonPixels, kButtonPixels));
    toolbar_.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    // FillHeaders returns the names of menus that found no header slot; each of these is only
    // logged.
    for (const std::string& name : plainMenus_.FillHeaders(settings)) {
        DebugLog("No menu header slot left for the menu " + name);
    }
    // Every header slot gets an action, visible and enabled only while its slot is in use, so
    // headers_ keeps one entry per slot index.
    for (int h = 0; h < kPlainHeaderSlots; ++h) {
        const tsPlainSlot& slot = plainMenus_.Headers()[static_cast<size_t>(h)];
        QAction* header = window_.menuBar()->addAction(Text(slot.Caption));
        header->setObjectName(QStringLiteral("mnuHeader%1").arg(h));
        header->setVisible(slot.Visible);
        header->setEnabled(slot.Visible);
        connect(header, &QAction::triggered, this, [this, h] {
            // The slot's key is read at click time rather than captured, so refilling the headers
            // changes what the click opens.
            ShowPlainHeaderPopup(plainMenus_.Headers()[static_cast<size_t>(h)].Key, QCursor::pos());
        });
        headers_.push_back(header);
    }
    dropDown_ = new QMenu(&window_);
    dropDown_->setObjectName(QStringLiteral("mnuDropDown"));
    // Slots are numbered from 1, as ChoosePlainSlot expects: slot k is dropDownSlots_[k - 1].
    for (int k = 1; k <= kPlainDropDownSlots; ++k) {
        QAction* slot = dropDown_->addAction(QString());
        slot->setVisible(false);
        connect(slot, &QAction::triggered, this, [this, k] { ChoosePlainSlot(k); });
        dropDownSlots_.push_back(slot);
    }
    for (const tsPlannedButton& button : plan.Buttons) {
        AddButton(button.Key, button.Caption, button.ToolTip, button.ImageData,
                  PlainButtonIcon(button.ImageData));
    }
}

void tsCommandBars::ShowPlainHeaderPopup(const std::string& tag, const QPoint& at) {
    // The settings are fetched at the moment of the click; once they are released, the popup does
    // not open.
    const tsMenuSettings* settings = settings_ ? settings_() : nullptr;
    if (!dropDown_ || !settings) return;
    // The one shared drop-down is refilled for this header's menu before every showing.
    plainMenus_.FillDropDown(*settings, tag);
    for (size_t k = 0; k < dropDownSlots_.size(); ++k) {
        const tsPlainSlot& slot = plainMenus_.DropDown()[k];
        dropDownSlots_[k]->setText(Text(slot.Caption));
        dropDownSlots_[k]->setVisible(slot.Visible);
    }
    dropDown_->popup(at);
}

void tsCommandBars::ChoosePlainSlot(int slot) {
    // RunKey gives no key for a slot that runs nothing; that case is only logged.
    if (auto key = plainMenus_.RunKey(slot)) {
        run_(*key);
    } else {
        DebugLog("Drop-down slot " + std::to_string(slot) + " runs nothing");
    }
}

void tsCommandBars::tsPlaceToolbars(const std::string& position, bool hidden) {
    if (hidden) {
        // removeToolBar takes the toolbar out of the layout, and hide keeps it hidden until it is
        // placed again.
        window_.removeToolBar(&toolbar_);
        toolbar_.hide();
        return;
    }
    // Any position other than LEFT, RIGHT and BOTTOM, "TOP" included, docks at the top.
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (position == "LEFT") area = Qt::LeftToolBarArea;
    if (position == "RIGHT") area = Qt::RightToolBarArea;
    if (position == "BOTTOM") area = Qt::BottomToolBarArea;
    const bool side = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
    // Side hosts get a minimum width of 1000 twips; top and bottom hosts drop that minimum.
    toolbar_.setMinimumWidth(side ? TwipsToPixels(kSideHostTwips) : 0);
    // The toolbar is re-added only when the area changes, so a repeated call leaves a docked
    // toolbar where it is.
    if (window_.toolBarArea(&toolbar_) != area) window_.addToolBar(area, &toolbar_);
    toolbar_.show();
    // The button that shows the buttons left over when the bar is too short.
    if (auto* more = toolbar_.findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
        SetAccessibleText(more, tr("More toolbar buttons"));
}

}  // namespace folia::ui
