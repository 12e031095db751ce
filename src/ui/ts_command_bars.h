#pragma once
// The window's command bars built from the menu settings: the menu bar and one toolbar, in the
// rich presentation (32-pixel buttons with normal, disabled and hover pictures, menus with
// 16-pixel icons) or the plain one (20 menu header slots sharing one drop-down of 50 entries).
// Every entry and button runs its menu item key through the function given.

#include <QColor>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QToolBar>
#include <functional>
#include <string>
#include <vector>

#include "commands/ts_menu_settings.h"
#include "commands/ts_toolbar_image_table.h"
#include "commands/ts_toolbar_plain_menus.h"
#include "commands/ts_toolbar_state.h"
#include "ui/bitmap_icon.h"

namespace folia::ui {

class tsCommandBars : public QObject {
    Q_OBJECT
  public:
    using RunKey = std::function<void(const std::string&)>;
    // The menu settings of the window at the moment of asking; nullptr once they are released.
    using SettingsSource = std::function<const tsMenuSettings*()>;

    struct Button {
        QAction* action = nullptr;
        std::string key;  // "t", item ID, "m", menu ID
        std::string imageData;
        QIcon icon;  // the picture it shows while enabled
    };

    tsCommandBars(QMainWindow& window, QToolBar& toolbar, RunKey run, SettingsSource settings);

    // Lists every picture of the folder (see tsToolbarImageTable::ImageFiles) for the toolbar's
    // and the menus' icons, the mask colour to be made transparent. A picture is read when an
    // icon is first drawn.
    void LoadImages(const std::string& folder, const QColor& mask);

    // Builds the menu bar and the toolbar; nothing at all when the settings show nothing.
    // `configFolder` holds the toolbar's background picture "tsbkg.tbx".
    void Build(const tsMenuSettings& settings, const tsToolbarState& state, bool plain,
               const std::string& configFolder);

    // Docks the toolbar: "TOP" at the top edge, "LEFT" at the left edge (vertical, at least 1000
    // twips wide), "BOTTOM" and "RIGHT" at those edges; any other position at the top. A hidden
    // toolbar, or one without buttons, is taken out of the window.
    void tsPlaceToolbars(const std::string& position, bool hidden);

    // The rich button picture of an entry's ImageData: the "_e" picture normally, the "_d"
    // picture when disabled and the picture itself under the mouse (QIcon's Active mode); the
    // first picture for a missing one. None for "NONE" or without pictures.
    QIcon ButtonIcon(const std::string& imageData) const;
    // The plain button picture: the picture whose name is ImageData itself; none when missing.
    QIcon PlainButtonIcon(const std::string& imageData) const;
    // The 16-pixel menu picture of an entry (its "_e" picture); none when missing.
    QIcon MenuIcon(const std::string& imageData) const;

    // The plain header popup: fills the shared drop-down from the menu the tag names and shows
    // it at the given screen position.
    void ShowPlainHeaderPopup(const std::string& tag, const QPoint& at);
    // Runs drop-down slot k (1-based) as choosing it does.
    void ChoosePlainSlot(int slot);

    bool Plain() const { return plain_; }
    bool Built() const { return built_; }
    std::vector<Button>& Buttons() { return buttons_; }
    const tsToolbarImageTable& Images() const { return table_; }
    QMenu* PlainDropDown() const { return dropDown_; }
    const std::vector<QAction*>& PlainHeaders() const { return headers_; }
    const tsPlainMenus& PlainSlots() const { return plainMenus_; }

  private:
    void Clear();
    void BuildRich(const tsMenuSettings& settings, const tsToolbarState& state,
                   const std::string& configFolder);
    void BuildPlain(const tsMenuSettings& settings, const tsToolbarState& state);
    void AddButton(const std::string& key, const std::string& caption, const std::string& toolTip,
                   const std::string& imageData, const QIcon& icon);

    QMainWindow& window_;
    QToolBar& toolbar_;
    RunKey run_;
    SettingsSource settings_;
    tsToolbarImageTable table_;
    // The picture of an image index; none for -1.
    BitmapPicturePtr Picture(int index) const;
    // The toolbar in the publisher's colour or picture, or in the window's dark colours.
    void ApplyBarColours();

    std::vector<BitmapPicturePtr> pictures_;  // index = image index - 1
    QPalette hostPalette_;
    bool hostColours_ = false;
    std::vector<Button> buttons_;
    bool plain_ = false;
    bool built_ = false;
    // Plain presentation.
    tsPlainMenus plainMenus_;
    std::vector<QAction*> headers_;
    QMenu* dropDown_ = nullptr;
    std::vector<QAction*> dropDownSlots_;
};

}  // namespace folia::ui
