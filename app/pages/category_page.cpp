/*
 * Drives the category tree and the paged thumbnail grid. BuildTrees fills treeClass, its clone
 * collClassTree and the category combo from the class table. Choosing a leaf goes through
 * SelectCategory to ShowPage, which clears the grid and starts a page worker tagged with a new
 * load number. The worker reports back through the IThumbnailView calls, which this object
 * registers for at construction, and IsCurrentLoad lets a worker from an older load see that it
 * was superseded. The paging labels and their hover look are handled by one event filter.
 */
#include "app/pages/category_page.h"

#include <QEvent>
#include <QMouseEvent>

#include "app/shared_state.h"
#include "app/thumbnail_model.h"
#include "data/catalogue_connection.h"
#include "data/sql_compose.h"
#include "platform/error_report.h"
#include "platform/site.h"
#include "ui_MainForm.h"
#include "workers/show_pic_thread.h"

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
    for (QLabel* label : {ui_.lblPrevious, ui_.lblNext})
        label->installEventFilter(this);
    // Registers this page as the view the workers report to; the destructor unregisters it only if
    // no other view has replaced it since.
    SetThumbnailView(this);
}

TCategoryPage::~TCategoryPage() {
    if (ThumbnailView() == this)
        SetThumbnailView(nullptr);
}

void TCategoryPage::BuildTrees() {
    QTreeWidget* tree = ui_.treeClass;
    // Nothing is redrawn until the whole tree and list are in.
    tree->setUpdatesEnabled(false);
    ui_.cboClassName->setUpdatesEnabled(false);
    // The guard turns redrawing back on even if a query throws part way.
    auto reopen = qScopeGuard([&] {
        tree->setUpdatesEnabled(true);
        ui_.cboClassName->setUpdatesEnabled(true);
    });

    // This first entry sits at index 0, ahead of every category name.
    ui_.cboClassName->addItem(QStringLiteral("不限"));
    auto* root = new QTreeWidgetItem(tree, QStringList(kRootText));

    // First-level categories are rows whose classid is '0'; the children of each are rows whose
    // classid is its id.
    TRecordset firstLevel =
        catalogue_.Execute(QStringLiteral("select * from class where classid = '0'"));
    for (; !firstLevel.Eof(); firstLevel.MoveNext()) {
        const QString id = firstLevel.Fields(QStringLiteral("id")).AsString();
        TRecordset children = catalogue_.Execute(
            QStringLiteral("select * from class where classid = ") + sql::Text(id));
        // The node text carries the child count, as name(3个小类) for three children;
        // NodeCategoryName strips that suffix again.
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

    // collClassTree gets a deep copy of the finished tree, so both trees show the same categories.
    QTreeWidgetItem* copy = root->clone();
    ui_.collClassTree->addTopLevelItem(copy);
    copy->setExpanded(true);

    // Nothing is chosen at start: neither tree has a current node and the combo has no entry
    // selected.
    tree->setCurrentItem(nullptr);
    ui_.collClassTree->setCurrentItem(nullptr);
    ui_.cboClassName->setCurrentIndex(-1);
}

QString TCategoryPage::NodeCategoryName(const QString& text) {
    // For "Games(3个小类)" this returns "Games"; a leaf's text has no bracket and comes back whole.
    const qsizetype bracket = text.indexOf(QLatin1Char('('));
    return bracket < 0 ? text : text.left(bracket);
}

void TCategoryPage::SelectCategory(const QString& name) {
    // Choosing the current category again does nothing, not even the page switch.
    if (name == state_.CurrentClassName)
        return;
    TRecordset found =
        catalogue_.Execute(QStringLiteral("select id from class where name = ") + sql::Text(name));
    // When no class row has this name, CurrentClassId keeps its old value and the side page is not
    // reloaded, but the name is still taken.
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
    // Paging restarts at page 1; PageCount stays 0 until the worker reports the real count through
    // ShowPageInfo.
    state_.PageCount = 0;
    state_.CurrentPage = 1;
    ShowPage();
}

QTreeWidgetItem* TCategoryPage::chosenLeaf() const {
    QTreeWidgetItem* node = ui_.treeClass->currentItem();
    // Only a selected node that has a parent and no children qualifies, which guarantees the
    // parent that treeClassClick reads.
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
    // SelectCategory returns early for the current category, so in that case this brings the list
    // page forward itself.
    if (node->text(0) == state_.CurrentClassName && BringPageToFront)
        BringPageToFront(kGameListPage);
    treeClassClick();
}

void TCategoryPage::lsvPicsDblClick() {
    const QModelIndexList selected = ui_.lsvPics->selectionModel()->selectedIndexes();
    if (selected.isEmpty() || !OpenGame)
        return;
    // Only the first selected thumbnail is opened.
    OpenGame(thumbnails_->GameId(selected.first().row()));
}

void TCategoryPage::collClassTreeChange(QTreeWidgetItem* node) {
    // Nodes with children are ignored, as is the category already shown, so only a change of leaf
    // refills the list.
    if (!node || node->childCount() > 0 || node->text(0) == state_.CurrentCollClass)
        return;
    state_.CurrentCollClass = node->text(0);
    if (FillCollectionList)
        FillCollectionList(true);
}

void TCategoryPage::openBracket() {
    // Closing first keeps the bracket balanced when a new page starts before the previous one
    // called EndPage.
    closeBracket();
    ui_.lsvPics->setUpdatesEnabled(false);
    bracketOpen_ = true;
}

void TCategoryPage::closeBracket() {
    if (!bracketOpen_)
        return;
    bracketOpen_ = false;
    ui_.lsvPics->setUpdatesEnabled(true);
}

void TCategoryPage::ShowPage() {
    // A new load number supersedes the page worker still filling an earlier page: it changes
    // nothing more, so the two pages never mix.
    openBracket();
    thumbnails_->Clear();
    // The pre-increment gives the new worker a number no earlier worker has; IsCurrentLoad
    // compares against it.
    new TShowPicThread(catalogue_, state_.CurrentClassName, state_.CurrentPage, ++loadNumber_);
}

void TCategoryPage::ShowPageInfo(int page, int pageCount, int gameCount) {
    state_.PageCount = pageCount;
    ui_.pnlPage->show();
    // An empty category has no page at all: 0 of 0, and nowhere to go.
    ui_.lblNowPage->setText(
        QStringLiteral("当前页: %1/%2").arg(pageCount > 0 ? page : 0).arg(pageCount));
    // Example: page 2 of 5 shows 2/5 with both labels enabled; page 5 of 5 disables Next; a
    // pageCount of 0 shows 0/0 and disables both.
    ui_.lblPrevious->setEnabled(page > 1 && pageCount > 0);
    ui_.lblNext->setEnabled(page < pageCount);
    ui_.lblCount->setText(QStringLiteral("该分类共有") + QString::number(gameCount) +
                          QStringLiteral("个游戏"));
}

int TCategoryPage::AddItem(const QString& gameId, const QString& caption) {
    // Returns the row the item landed in, which later PutThumb calls use.
    return thumbnails_->AddItem(gameId, caption);
}

bool TCategoryPage::PutThumb(int row, const QString& gameId, const QImage& picture) {
    return thumbnails_->SetPicture(row, gameId, picture);
}

void TCategoryPage::EndPage() {
    closeBracket();
}

void TCategoryPage::lblPreviousClick() {
    // There is no bound check here: ShowPageInfo disables the label on page 1.
    --state_.CurrentPage;
    ShowPage();
}

void TCategoryPage::lblNextClick() {
    ++state_.CurrentPage;
    ShowPage();
}

void TCategoryPage::lblPreviousMouseEnter(QLabel* label) {
    label->setCursor(Qt::PointingHandCursor);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #C0C0C0;"));
}

void TCategoryPage::lblPreviousMouseLeave(QLabel* label) {
    label->unsetCursor();
    QFont font = label->font();
    font.setUnderline(false);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: black;"));
}

bool TCategoryPage::eventFilter(QObject* watched, QEvent* event) {
    // Only the two paging labels have this filter installed, so any QLabel arriving here is one of
    // them.
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return false;
    switch (event->type()) {
        case QEvent::Enter:
            lblPreviousMouseEnter(label);
            break;
        case QEvent::Leave:
            lblPreviousMouseLeave(label);
            break;
        case QEvent::MouseButtonRelease:
            // A disabled label takes no clicks: the page bounds hold by themselves.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                label->isEnabled() &&
                label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                platform::Guarded(
                    [&] { label == ui_.lblPrevious ? lblPreviousClick() : lblNextClick(); });
            break;
        default:
            break;
    }
    return false;
}
