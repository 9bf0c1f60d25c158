#pragma once
// The full-screen window: the Flash control moves into a borderless window that covers the
// screen, and back into the player tab when the window closes. Esc closes it: an
// application-wide key filter stands in for a system-wide hot key, which not every Linux
// desktop grants a program.

#include <QWidget>

class QBoxLayout;

class TfrmFullScreen final : public QWidget {
    Q_OBJECT
  public:
    // Takes the control from its panel at once; the panel's layout gets it back on closing.
    TfrmFullScreen(QWidget* mainWindow, QWidget* player, QBoxLayout* home);
    ~TfrmFullScreen() override;

    QWidget* Player() const { return player_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormClose();

    QWidget* player_;
    QBoxLayout* home_;
    bool open_ = true;
};
