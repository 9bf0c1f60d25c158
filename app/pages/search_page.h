#pragma once
// The search page: games whose name contains a keyword, in all categories or in one.

#include <QObject>
#include <functional>

class TCatalogueConnection;
class TGameListModel;
namespace Ui {
class TfrmMain;
}

class TSearchPage final : public QObject {
    Q_OBJECT
  public:
    TSearchPage(Ui::TfrmMain& ui, TCatalogueConnection& catalogue, QObject* parent);

    std::function<void(const QString& gameId)> OpenGame;

    void btnSearchClick();
    void lsvSearchDblClick();

    TGameListModel& List() { return *list_; }

  private:
    Ui::TfrmMain& ui_;
    TCatalogueConnection& catalogue_;
    TGameListModel* list_;
};
