#pragma once
// The page tabs and the site's pages: the lazy first loads, the right-hand page that follows
// the tab in front, and the game links of the site's pages, which open games in the program.

#include <QObject>
#include <functional>

struct TSharedState;
namespace Ui {
class TfrmMain;
}

class TWebPages final : public QObject {
    Q_OBJECT
  public:
    TWebPages(Ui::TfrmMain& ui, TSharedState& state, QObject* parent);

    std::function<void(const QString& gameId)> OpenGame;

    // The user picked a tab (pages brought to the front by the program do not come here).
    void TabPageChange();
    void rightAdBeforeNavigate2(const QString& url, bool& cancel);
    void IERemBeforeNavigate2(const QString& url, bool& cancel);
    void IESortBeforeNavigate2(const QString& url, bool& cancel);

  private:
    // A game link is "joyparlor:%20" and the game's id; its remainder goes to OpenGame, which
    // opens nothing unless it is a number, and the browser never opens the link itself.
    void gameLink(const QString& url, bool trim, bool& cancel);

    Ui::TfrmMain& ui_;
    TSharedState& state_;
};
