/*
 * Moves the player widget out of its panel into a frameless full-screen window, then back again.
 * The constructor takes the widget and installs an application-wide filter. Esc, or any other
 * close, runs FormClose, which drops the filter and returns the widget to the home layout. open_
 * makes that return happen on the first close only.
 */
#include "app/full_screen_form.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>

TfrmFullScreen::TfrmFullScreen(QWidget* mainWindow, QWidget* player, QBoxLayout* home)
    : QWidget(mainWindow, Qt::Window | Qt::FramelessWindowHint), player_(player), home_(home) {
    setObjectName(QStringLiteral("frmFullScreen"));
    setAutoFillBackground(true);
    setPalette(QPalette(palette().color(QPalette::Button)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(player_);  // fills the window
    qApp->installEventFilter(this);
    setWindowState(Qt::WindowFullScreen);
}

TfrmFullScreen::~TfrmFullScreen() {
    qApp->removeEventFilter(this);
}

bool TfrmFullScreen::eventFilter(QObject*, QEvent* event) {
    if (open_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}

void TfrmFullScreen::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);  // hidden, not destroyed
}

void TfrmFullScreen::FormClose() {
    if (!open_)
        return;
    open_ = false;
    qApp->removeEventFilter(this);
    home_->addWidget(player_);
    player_->hide();
    player_->show();
    player_->setFocus();
}
