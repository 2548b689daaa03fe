// Whether focus rings show: they do while the user moves the focus with the keyboard (Tab, Shift+Tab, a
// shortcut), and stop at the next click or touch, so pointing at a control never leaves a ring behind.
// Focus that the app itself moves (a dialog taking it) keeps the current mode.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class KeyboardFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool navigating READ navigating NOTIFY navigatingChanged)
  public:
    // Watches the application's events from now until destroyed.
    explicit KeyboardFocus(QObject* parent = nullptr);

    bool navigating() const { return navigating_; }

  signals:
    void navigatingChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setNavigating(bool navigating);

    bool navigating_ = false;
};

} // namespace orvanel
