// The prompt composer: the three choice lists, their defaults, the prompt template and the color
// swatches, plus the selection state that the generation screen shows and taps.
#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>

namespace orvanel {

// The lists in the order the screen shows them.
QStringList styleChoices();
QStringList colorChoices();
QStringList objectChoices();

inline constexpr const char* kDefaultStyle = "Fluid";
inline constexpr const char* kDefaultColor = "White";
inline constexpr const char* kDefaultObject = "Circles";

// The prompt before any choice is tapped: a fixed text of 424 characters, not the template's output.
QString defaultPrompt();
// The prompt for three choices, inserted as they are.
QString composePrompt(const QString& style, const QString& color, const QString& object);
// The display color that tints the color column; case is ignored, and unknown choices are gray.
QColor colorSwatch(const QString& color);

// The screen-independent part of the choice columns. The prompt keeps defaultPrompt() until the first
// tap and follows the three selections from then on.
class PromptComposer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList styles READ styles CONSTANT)
    Q_PROPERTY(QStringList colors READ colors CONSTANT)
    Q_PROPERTY(QStringList objects READ objects CONSTANT)
    Q_PROPERTY(QString selectedStyle READ selectedStyle NOTIFY selectedStyleChanged)
    Q_PROPERTY(QString selectedColor READ selectedColor NOTIFY selectedColorChanged)
    Q_PROPERTY(QString selectedObject READ selectedObject NOTIFY selectedObjectChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY promptChanged)

  public:
    enum class Column { style, color, object };
    Q_ENUM(Column)

    explicit PromptComposer(QObject* parent = nullptr);

    // A chip of column was tapped: announces optionSelected (the screen's tap feedback), selects
    // choice, which is one of the column's list, even when it already is selected, then recomposes.
    Q_INVOKABLE void selectOption(orvanel::PromptComposer::Column column, const QString& choice);

    QStringList styles() const { return styleChoices(); }
    QStringList colors() const { return colorChoices(); }
    QStringList objects() const { return objectChoices(); }
    const QString& selectedStyle() const { return selectedStyle_; }
    const QString& selectedColor() const { return selectedColor_; }
    const QString& selectedObject() const { return selectedObject_; }
    const QString& prompt() const { return prompt_; }

  signals:
    // Before the selection changes; the generation screen plays its tap feedback here.
    void optionSelected(orvanel::PromptComposer::Column column, const QString& choice);
    void selectedStyleChanged();
    void selectedColorChanged();
    void selectedObjectChanged();
    void promptChanged();

  private:
    QString selectedStyle_ = QString::fromLatin1(kDefaultStyle);
    QString selectedColor_ = QString::fromLatin1(kDefaultColor);
    QString selectedObject_ = QString::fromLatin1(kDefaultObject);
    QString prompt_ = defaultPrompt();
};

} // namespace orvanel
