#pragma once
// The Flash control: plays an SWF movie with Ruffle in a web view, driven through the
// player's local host page, so the rest of the program sets a movie and plays or stops it.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QWebEngineView;

namespace platform {
class PlayerPage;
}

class TShockwaveFlash final : public QWidget {
    Q_OBJECT

  public:
    // What the player reports about the movie shown now.
    struct State {
        bool loaded = false;   // the movie file was read and runs
        bool playing = false;  // running, not stopped
        QString url;           // the file:// address given to the player; empty: no movie
    };

    explicit TShockwaveFlash(QWidget* parent = nullptr);
    ~TShockwaveFlash() override;

    // Drops the movie shown, then loads the file and plays it from its first frame. A bare
    // "brimlow.swf" is the stand-by movie in the program folder; other relative paths are taken
    // from the current folder. A file that does not exist, or is no movie, leaves the control
    // empty.
    void setMovie(const QString& path);
    // The path exactly as last set.
    QString Movie() const { return movie_; }

    void Play();  // resumes
    void Stop();  // pauses on the current frame; the movie stays loaded

    // Asks the player for its state; the callback runs later on this thread, with an empty
    // state while the host page is still loading (and maybe not at all once the control is
    // destroyed).
    void queryState(const std::function<void(const State&)>& callback);

    QWebEngineView* view() const { return view_; }

  private:
    void loadHostPage();
    void hostPageLoaded(bool ok);
    void run(const QString& script);

    QWebEngineView* view_ = nullptr;
    platform::PlayerPage* page_ = nullptr;
    QString movie_;
    bool ready_ = false;   // the host page is loaded and takes calls
    QStringList pending_;  // calls made before that, in order
    QString movieCall_;    // the call that loaded the movie shown now, replayed after a crash
    bool movieReplayed_ = false;
};
