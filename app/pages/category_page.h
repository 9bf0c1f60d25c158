#pragma once
// The category tree and the game list page: building the two trees and the search page's
// category list, choosing a category, and opening a game from the thumbnail grid.

#include <QObject>
#include <QString>
#include <functional>

class QTreeWidgetItem;
class TCatalogueConnection;
class TThumbnailModel;
struct TSharedState;
namespace Ui {
class TfrmMain;
}

class TCategoryPage final : public QObject {
    Q_OBJECT
  public:
    TCategoryPage(Ui::TfrmMain& ui, TSharedState& state, TCatalogueConnection& catalogue,
                  QObject* parent = nullptr);

    // The narrow calls into other pages, wired by the main window.
    std::function<void(const QString& gameId)> OpenGame;
    std::function<void(bool byClass)> FillCollectionList;
    std::function<void(int index)> BringPageToFront;

    // Start-up: treeClass, its copy collClassTree and cboClassName.
    void BuildTrees();
    void SelectCategory(const QString& name);
    // The node text up to its first "(", or the whole text.
    static QString NodeCategoryName(const QString& text);

    void treeClassClick();
    void treeClassDblClick();
    void lsvPicsDblClick();
    void collClassTreeChange(QTreeWidgetItem* node);

    // Empties the grid and loads page CurrentPage of CurrentClassName.
    void ShowPage();
    TThumbnailModel& Thumbnails() { return *thumbnails_; }

  private:
    QTreeWidgetItem* chosenLeaf() const;

    Ui::TfrmMain& ui_;
    TSharedState& state_;
    TCatalogueConnection& catalogue_;
    TThumbnailModel* thumbnails_;
};
