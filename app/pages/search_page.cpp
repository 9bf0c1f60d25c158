/*
 * Fills the search page's list from the catalogue. btnSearchClick builds a LIKE query on game
 * names, narrowed to one category when one is chosen, and hands the rows to a TGameListModel the
 * page owns. A double-click passes the selected row's game id to the OpenGame callback the window
 * wires.
 */
#include "app/pages/search_page.h"

#include "app/game_list_model.h"
#include "data/catalogue_connection.h"
#include "data/sql_compose.h"
#include "platform/error_report.h"
#include "platform/text.h"
#include "ui_MainForm.h"

namespace {}  // namespace

// The model is a child of this page; the first two columns get fixed widths, and both handlers run
// inside Guarded.
TSearchPage::TSearchPage(Ui::TfrmMain& ui, TCatalogueConnection& catalogue, QObject* parent)
    : QObject(parent), ui_(ui), catalogue_(catalogue), list_(new TGameListModel(this)) {
    ui_.lsvSearch->setModel(list_);
    ui_.lsvSearch->setColumnWidth(0, 150);
    ui_.lsvSearch->setColumnWidth(1, 80);
    using platform::Guarded;
    connect(ui_.btnSearch, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnSearchClick(); }); });
    connect(ui_.lsvSearch, &QTreeView::doubleClicked, this,
            [this] { Guarded([this] { lsvSearchDblClick(); }); });
}

void TSearchPage::btnSearchClick() {
    // The emptiness test is on the text as typed: blanks alone search for every name.
    if (ui_.txtKeyWord->text().isEmpty())
        return;
    // "%" and "_" typed by the user keep their meaning as wildcards.
    QString statement =
        QStringLiteral("select id, flashname, classname, hits from flash where flashname like ") +
        sql::Text(QLatin1Char('%') + platform::TrimBlanksAndControls(ui_.txtKeyWord->text()) +
                  QLatin1Char('%'));
    const QString category = ui_.cboClassName->currentText();
    // An empty category or the 不限 entry adds no category condition.
    if (!category.isEmpty() && category != QStringLiteral("不限"))
        statement += QStringLiteral(" and classname = ") + sql::Text(category);
    TRecordset rows = catalogue_.Execute(statement);
    // The model is filled from the open recordset, which is closed only afterwards.
    list_->Fill(rows);
    rows.Close();
}

void TSearchPage::lsvSearchDblClick() {
    const QModelIndexList selected = ui_.lsvSearch->selectionModel()->selectedRows();
    // Only the first selected row counts; nothing happens without a selection or while OpenGame is
    // unwired.
    if (!selected.isEmpty() && OpenGame)
        OpenGame(list_->GameId(selected.first().row()));
}
