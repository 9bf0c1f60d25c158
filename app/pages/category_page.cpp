#include "app/pages/category_page.h"

#include "app/shared_state.h"
#include "app/thumbnail_model.h"
#include "data/catalogue_connection.h"
#include "data/sql_compose.h"
#include "platform/error_report.h"
#include "platform/site.h"
#include "ui_MainForm.h"

namespace {

const QString kRootText = QStringLiteral("咕嘟小游戏分类");
constexpr int kGameListPage = 0;

}  // namespace

TCategoryPage::TCategoryPage(Ui::TfrmMain& ui, TSharedState& state, TCatalogueConnection& catalogue,
                             QObject* parent)
    : QObject(parent),
      ui_(ui),
      state_(state),
      catalogue_(catalogue),
      thumbnails_(new TThumbnailModel(this)) {
    ui_.lsvPics->setModel(thumbnails_);
    ui_.lsvPics->setIconSize(TThumbnailModel::PictureSize);

    using platform::Guarded;
    connect(ui_.treeClass, &QTreeWidget::itemClicked, this,
            [this] { Guarded([this] { treeClassClick(); }); });
    connect(ui_.treeClass, &QTreeWidget::itemDoubleClicked, this,
            [this] { Guarded([this] { treeClassDblClick(); }); });
    connect(ui_.lsvPics, &QListView::doubleClicked, this,
            [this] { Guarded([this] { lsvPicsDblClick(); }); });
    connect(
        ui_.collClassTree, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* node) { Guarded([this, node] { collClassTreeChange(node); }); });
}

void TCategoryPage::BuildTrees() {
    QTreeWidget* tree = ui_.treeClass;
    // Nothing is redrawn until the whole tree and list are in.
    tree->setUpdatesEnabled(false);
    ui_.cboClassName->setUpdatesEnabled(false);
    auto reopen = qScopeGuard([&] {
        tree->setUpdatesEnabled(true);
        ui_.cboClassName->setUpdatesEnabled(true);
    });

    ui_.cboClassName->addItem(QStringLiteral("不限"));
    auto* root = new QTreeWidgetItem(tree, QStringList(kRootText));

    TRecordset firstLevel =
        catalogue_.Execute(QStringLiteral("select * from class where classid = '0'"));
    for (; !firstLevel.Eof(); firstLevel.MoveNext()) {
        const QString id = firstLevel.Fields(QStringLiteral("id")).AsString();
        TRecordset children = catalogue_.Execute(
            QStringLiteral("select * from class where classid = ") + sql::Text(id));
        auto* node = new QTreeWidgetItem(
            root,
            QStringList(firstLevel.Fields(QStringLiteral("name")).AsString() + QLatin1Char('(') +
                        QString::number(children.RecordCount()) + QStringLiteral("个小类)")));
        for (; !children.Eof(); children.MoveNext()) {
            const QString name = children.Fields(QStringLiteral("name")).AsString();
            new QTreeWidgetItem(node, QStringList(name));
            ui_.cboClassName->addItem(name);
        }
        children.Close();
    }
    firstLevel.Close();
    root->setExpanded(true);

    QTreeWidgetItem* copy = root->clone();
    ui_.collClassTree->addTopLevelItem(copy);
    copy->setExpanded(true);

    tree->setCurrentItem(nullptr);
    ui_.collClassTree->setCurrentItem(nullptr);
    ui_.cboClassName->setCurrentIndex(-1);
}

QString TCategoryPage::NodeCategoryName(const QString& text) {
    const qsizetype bracket = text.indexOf(QLatin1Char('('));
    return bracket < 0 ? text : text.left(bracket);
}

void TCategoryPage::SelectCategory(const QString& name) {
    if (name == state_.CurrentClassName)
        return;
    TRecordset found =
        catalogue_.Execute(QStringLiteral("select id from class where name = ") + sql::Text(name));
    if (!found.Eof()) {
        state_.CurrentClassId = found.Fields(QStringLiteral("id")).AsString();
        ui_.rightAd->Navigate(platform::SiteBaseUrl() +
                              QStringLiteral("/joyparlor/joyparlorcount/right_class.asp?classid=") +
                              state_.CurrentClassId);
    }
    found.Close();
    state_.CurrentClassName = name;
    if (BringPageToFront)
        BringPageToFront(kGameListPage);
    state_.PageCount = 0;
    state_.CurrentPage = 1;
    ShowPage();
}

QTreeWidgetItem* TCategoryPage::chosenLeaf() const {
    QTreeWidgetItem* node = ui_.treeClass->currentItem();
    if (!node || !node->isSelected() || node->childCount() > 0 || !node->parent())
        return nullptr;  // nothing chosen, a node with children, or the root
    return node;
}

void TCategoryPage::treeClassClick() {
    QTreeWidgetItem* node = chosenLeaf();
    if (!node)
        return;
    SelectCategory(node->text(0));
    ui_.lblLocal->setText(QStringLiteral("当前分类：") + NodeCategoryName(node->parent()->text(0)) +
                          QStringLiteral(" >> ") + node->text(0));
}

void TCategoryPage::treeClassDblClick() {
    QTreeWidgetItem* node = chosenLeaf();
    if (!node)
        return;
    if (node->text(0) == state_.CurrentClassName && BringPageToFront)
        BringPageToFront(kGameListPage);
    treeClassClick();
}

void TCategoryPage::lsvPicsDblClick() {
    const QModelIndexList selected = ui_.lsvPics->selectionModel()->selectedIndexes();
    if (selected.isEmpty() || !OpenGame)
        return;
    OpenGame(thumbnails_->GameId(selected.first().row()));
}

void TCategoryPage::collClassTreeChange(QTreeWidgetItem* node) {
    if (!node || node->childCount() > 0 || node->text(0) == state_.CurrentCollClass)
        return;
    state_.CurrentCollClass = node->text(0);
    if (FillCollectionList)
        FillCollectionList(true);
}

void TCategoryPage::ShowPage() {
    // The rows of an earlier page never mix with this one: the grid is emptied first, and
    // the page is filled in one go.
    thumbnails_->Clear();
}
