// The splash window, shown while the main window loads hidden; its "&OK"
// closes it and shows the main window (showBehindSplash). The about window, opened modally
// from the Help menu. Both carry the program's own logo.
#pragma once

#include <QDialog>
#include <functional>
#include <QWidget>

class QLabel;
class QPushButton;

// "Ombrel" in large Arial letters over a shadow copy of itself.
class ShadowTitle : public QWidget {
    Q_OBJECT
public:
    ShadowTitle(const QString& text, int pointSize, QWidget* parent);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
};

class frmSplash : public QWidget {
    Q_OBJECT
public:
    frmSplash();

    ShadowTitle* lblProductName = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblPlatform = nullptr;  // "For Windows 98/95/NT/2000    "
    QPushButton* cmdOK = nullptr;

signals:
    // "&OK" (or any other close): the splash has closed; the main window is to be shown.
    void finished();

protected:
    void showEvent(QShowEvent* event) override;  // takes the focus
    void closeEvent(QCloseEvent* event) override;
};

// The start behind the splash: shows `splash`, then builds the main window
// (`build`, so the splash is on the screen while that is done), runs `load`
// (which may show messages) and shows the window once the load is done and
// the splash has closed, whichever comes last; never when `ended()` says the
// program has ended meanwhile. The caller owns the splash (it is not
// deleted on close) and the window `build` gives.
void showBehindSplash(frmSplash& splash, const std::function<QWidget&()>& build, const std::function<void()>& load,
                      const std::function<bool()>& ended);

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent);

    ShadowTitle* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* imgLogo = nullptr;
    QPushButton* cmdOK = nullptr;
};
