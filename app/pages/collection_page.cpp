/*
 * Runs the favourites and downloaded lists on one list view. FillCollectionList queries the flash
 * table for whichever view ShowingFavourites selects, optionally narrowed to CurrentCollClass, and
 * fills a TGameListModel from the result. A double-click opens the selected game. The context menu
 * either removes the game from favourites or clears its download and opens it again.
 */
#include "app/pages/collection_page.h"

#include <QFile>
#include <QMenu>

#include "app/game_list_model.h"
#include "app/shared_state.h"
#include "data/catalogue_connection.h"
#include "data/sql_compose.h"
#include "platform/app_dir.h"
#include "platform/error_report.h"
#include "platform/file_names.h"
#include "ui_MainForm.h"

TCollectionPage::TCollectionPage(Ui::TfrmMain& ui, TSharedState& state,
                                 TCatalogueConnection& catalogue, QObject* parent)
    : QObject(parent),
      ui_(ui),
      state_(state),
      catalogue_(catalogue),
      list_(new TGameListModel(this)) {
    ui_.lsvCollection->setModel(list_);
    // Sets the widths of the name and category columns; the hits column keeps its default.
    ui_.lsvCollection->setColumnWidth(0, 150);
    ui_.lsvCollection->setColumnWidth(1, 80);
    menu_ = new QMenu(ui_.lsvCollection);
    QAction* N1 = menu_->addAction(QStringLiteral("从收藏夹移除"));
    QAction* N2 = menu_->addAction(QStringLiteral("重新下载"));
    N1->setObjectName(QStringLiteral("N1"));
    N2->setObjectName(QStringLiteral("N2"));
    ui_.lsvCollection->setContextMenuPolicy(Qt::CustomContextMenu);

    using platform::Guarded;
    connect(N1, &QAction::triggered, this, [this] { Guarded([this] { N1Click(); }); });
    connect(N2, &QAction::triggered, this, [this] { Guarded([this] { N2Click(); }); });
    // The request position is in viewport coordinates, so it is mapped to global coordinates
    // before the menu pops up.
    connect(
        ui_.lsvCollection, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { menu_->popup(ui_.lsvCollection->viewport()->mapToGlobal(at)); });
    connect(ui_.btnShowCollection, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnShowCollectionClick(); }); });
    connect(ui_.btnShowDownloaded, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnShowDownloadedClick(); }); });
    connect(ui_.lsvCollection, &QTreeView::doubleClicked, this,
            [this] { Guarded([this] { lsvCollectionDblClick(); }); });
}

void TCollectionPage::FillCollectionList(bool byClass) {
    QString statement = state_.ShowingFavourites
                            ? QStringLiteral("select * from flash where Collection = true")
                            : QStringLiteral("select * from flash where SwfIsLoad = true");
    // byClass narrows the list to CurrentCollClass only when a class has been chosen; with an
    // empty class the whole view is listed.
    if (byClass && !state_.CurrentCollClass.isEmpty())
        statement += QStringLiteral(" and classname = ") + sql::Text(state_.CurrentCollClass);
    TRecordset rows = catalogue_.Execute(statement);
    const QString count = QString::number(rows.RecordCount());
    ui_.lblCollection->setText(
        state_.ShowingFavourites
            ? QStringLiteral("该分类共收藏") + count + QStringLiteral("个游戏")
            : QStringLiteral("该分类共有") + count + QStringLiteral("个游戏已下载"));
    // The count is read before Fill walks the rows to their end.
    list_->Fill(rows);
    rows.Close();
}

void TCollectionPage::btnShowCollectionClick() {
    state_.ShowingFavourites = true;
    FillCollectionList(false);
}

void TCollectionPage::btnShowDownloadedClick() {
    state_.ShowingFavourites = false;
    FillCollectionList(false);
}

QString TCollectionPage::selectedId() const {
    const QModelIndexList selected = ui_.lsvCollection->selectionModel()->selectedRows();
    // Only the first selected row counts; with no selection the id is empty, which every caller
    // here treats as nothing to do.
    return selected.isEmpty() ? QString() : list_->GameId(selected.first().row());
}

void TCollectionPage::lsvCollectionDblClick() {
    const QString id = selectedId();
    if (!id.isEmpty() && OpenGame)
        OpenGame(id);
}

void TCollectionPage::lblAddCollClick() {
    // Marks the current game as a favourite; the shown list is not refilled here.
    if (!state_.CurrentGameId.isEmpty())
        catalogue_.Execute(QStringLiteral("update flash set Collection = true where id = ") +
                           sql::Number(state_.CurrentGameId));
}

void TCollectionPage::N1Click() {
    const QString id = selectedId();
    // Removal applies only in the favourites view; afterwards the full favourites list is
    // reloaded, whatever class filter was active.
    if (!state_.ShowingFavourites || id.isEmpty())
        return;
    catalogue_.Execute(QStringLiteral("update flash set Collection = false where id = ") +
                       sql::Number(id));
    btnShowCollectionClick();
}

void TCollectionPage::N2Click() {
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    TRecordset game =
        catalogue_.Execute(QStringLiteral("select * from flash where id = ") + sql::Number(id));
    if (!game.Eof()) {
        // The id is rebuilt from the record as a number before it goes into the update statement.
        const QString gameId = QString::number(game.Fields(QStringLiteral("id")).AsInt64());
        // The game is marked as not downloaded and its cached file is removed before OpenGame is
        // given its id.
        catalogue_.Execute(QStringLiteral("update flash set SwfIsLoad = false where id = ") +
                           gameId);
        // Only a name inside the cache folder is ever deleted.
        const QString flashurl = game.Fields(QStringLiteral("flashurl")).AsStringOrEmpty();
        if (platform::IsPlainFileName(flashurl))
            QFile::remove(platform::SwfDir() + flashurl);
        if (OpenGame)
            OpenGame(gameId);
    }
    game.Close();
}
