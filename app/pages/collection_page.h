#pragma once
// The favourites page: the favourites or the games already played, narrowed by the category
// chosen in its tree; adding the game being played to the favourites; removing a favourite
// and downloading a game file again from the list's popup menu.

#include <QObject>
#include <functional>

class QMenu;
class TCatalogueConnection;
class TGameListModel;
struct TSharedState;
namespace Ui {
class TfrmMain;
}

class TCollectionPage final : public QObject {
    Q_OBJECT
  public:
    TCollectionPage(Ui::TfrmMain& ui, TSharedState& state, TCatalogueConnection& catalogue,
                    QObject* parent);

    std::function<void(const QString& gameId)> OpenGame;

    void FillCollectionList(bool byClass);
    void btnShowCollectionClick();
    void btnShowDownloadedClick();
    void lsvCollectionDblClick();
    void lblAddCollClick();
    void N1Click();  // 从收藏夹移除
    void N2Click();  // 重新下载

    TGameListModel& List() { return *list_; }
    QMenu& lsvCollMenu() { return *menu_; }

  private:
    QString selectedId() const;

    Ui::TfrmMain& ui_;
    TSharedState& state_;
    TCatalogueConnection& catalogue_;
    TGameListModel* list_;
    QMenu* menu_;
};
