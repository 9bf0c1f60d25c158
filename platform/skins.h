#pragma once
// The skin engine and its store: seven built-in looks, each a Qt style sheet over the whole
// program, switched at once; inactive, the program shows the plain look.

#include <QColor>
#include <QString>

// The colours of one skin; every text colour is readable on the background it is drawn on.
struct TSkinColors {
    QColor window;  // page and panel backgrounds
    QColor text;    // labels, check boxes on the window colour
    QColor base;    // lists, trees, edit boxes
    QColor baseText;
    QColor accent;  // tabs in front, headers, status bar, progress
    QColor accentText;
    QColor button;  // tabs behind, buttons
    QColor buttonText;
    QColor border;
};

class TSkinStore final {
  public:
    static int Count();
    static QString Name(int index);  // as listed in the skin box
    static TSkinColors Colors(int index);
    static QString StyleSheet(int index);
};

class TSkinData final {
  public:
    // Loads the skin of the store item; an index outside the store is ignored. Shows at once
    // while the engine is active.
    void LoadFromStore(int index);
    int Loaded() const { return loaded_; }
    bool Active() const { return active_; }
    void SetActive(bool active);

  private:
    void apply() const;

    int loaded_ = -1;
    bool active_ = false;
};

// The contrast ratio of two colours (1 to 21), as readability guidelines measure it.
double ContrastRatio(const QColor& a, const QColor& b);
