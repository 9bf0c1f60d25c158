#pragma once
// The category tree and the game list page: building the two trees and the search page's
// category list, choosing a category, the thumbnail grid with its paging labels, and opening a
// game from the grid. The grid is what the page worker and the thumbnail downloads fill.

#include <QObject>
#include <QString>
#include <functional>

#include "workers/thumbnail_view.h"

class QLabel;
class QTreeWidgetItem;
class TCatalogueConnection;
class TThumbnailModel;
struct TSharedState;
namespace Ui {
class TfrmMain;
}

class TCategoryPage final : public QObject, public IThumbnailView {
    Q_OBJECT
  public:
    TCategoryPage(Ui::TfrmMain& ui, TSharedState& state, TCatalogueConnection& catalogue,
                  QObject* parent = nullptr);
    ~TCategoryPage() override;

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

    // Empties the grid and starts a page worker for page CurrentPage of CurrentClassName.
    void ShowPage();
    void lblPreviousClick();
    void lblNextClick();
    // The hover look of the text commands (the paging labels, and the control bar's).
    static void lblPreviousMouseEnter(QLabel* label);
    static void lblPreviousMouseLeave(QLabel* label);

    TThumbnailModel& Thumbnails() { return *thumbnails_; }

    // What the workers do to the grid, on the UI thread.
    bool IsCurrentLoad(int loadNumber) const override { return loadNumber == loadNumber_; }
    void ShowPageInfo(int page, int pageCount, int gameCount) override;
    int AddItem(const QString& gameId, const QString& caption) override;
    bool PutThumb(int row, const QString& gameId, const QImage& picture) override;
    void EndPage() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTreeWidgetItem* chosenLeaf() const;
    void openBracket();
    void closeBracket();

    Ui::TfrmMain& ui_;
    TSharedState& state_;
    TCatalogueConnection& catalogue_;
    TThumbnailModel* thumbnails_;
    int loadNumber_ = 0;        // of the latest page load
    bool bracketOpen_ = false;  // the grid is not redrawn while a page fills it
};
