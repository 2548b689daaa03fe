#include "promptcomposer.h"

#include "platform/observedfield.h"
#include "wallpaper_choices.h"

#include <QHash>

namespace orvanel {

namespace {

template <std::size_t N> QStringList toStringList(const std::array<std::string_view, N>& list) {
    QStringList strings;
    strings.reserve(N);
    for (std::string_view choice : list)
        strings.append(QString::fromUtf8(choice.data(), qsizetype(choice.size())));
    return strings;
}

} // namespace

QStringList styleChoices() {
    return toStringList(choices::kStyles);
}
QStringList colorChoices() {
    return toStringList(choices::kColors);
}
QStringList objectChoices() {
    return toStringList(choices::kElements);
}

QString defaultPrompt() {
    return QStringLiteral(
        "Create an edge-to-edge abstract wallpaper that's easy on the eyes. It should feature a Fluid "
        "design, "
        "using cool White colors and ultra beautiful Circles. It must be high resolution, and a 9:16 aspect "
        "ratio. Please ensure the entire design fits within the 9:16 aspect ratio. It should also have a "
        "balanced compression to quality ratio, where the file size is reduced, but the user can't tell the "
        "difference in visual quality.");
}

QString composePrompt(const QString& style, const QString& color, const QString& object) {
    return QStringLiteral(
               "Create a high resolution, edge-to-edge abstract wallpaper that's easy on the eyes. "
               "It should feature a ") +
           style + QStringLiteral(" design, using cool ") + color +
           QStringLiteral(" colors and ultra beautiful ") + object +
           QStringLiteral(". It must be a 9:16 aspect ratio.");
}

QColor colorSwatch(const QString& color) {
    // The phone's system colors.
    static const QHash<QString, QColor> swatches = {
        {QStringLiteral("white"), QColor(255, 255, 255)},
        {QStringLiteral("black"), QColor(255, 255, 255, 51)}, // white at 20 % opacity
        {QStringLiteral("red"), QColor(255, 59, 48)},
        {QStringLiteral("orange"), QColor(255, 149, 0)},
        {QStringLiteral("yellow"), QColor(255, 204, 0)},
        {QStringLiteral("green"), QColor(52, 199, 89)},
        {QStringLiteral("mint"), QColor(0, 199, 190)},
        {QStringLiteral("teal"), QColor(48, 176, 199)},
        {QStringLiteral("cyan"), QColor(50, 173, 230)},
        {QStringLiteral("blue"), QColor(0, 122, 255)},
        {QStringLiteral("indigo"), QColor(88, 86, 214)},
        {QStringLiteral("purple"), QColor(175, 82, 222)},
        {QStringLiteral("pink"), QColor(255, 45, 85)},
        {QStringLiteral("brown"), QColor(162, 132, 94)},
    };
    static const QColor gray(142, 142, 147);
    return swatches.value(color.toLower(), gray);
}

PromptComposer::PromptComposer(QObject* parent) : QObject(parent) {}

void PromptComposer::selectOption(Column column, const QString& choice) {
    emit optionSelected(column, choice);
    switch (column) {
    case Column::style:
        assignObserved(this, selectedStyle_, choice, &PromptComposer::selectedStyleChanged);
        break;
    case Column::color:
        assignObserved(this, selectedColor_, choice, &PromptComposer::selectedColorChanged);
        break;
    case Column::object:
        assignObserved(this, selectedObject_, choice, &PromptComposer::selectedObjectChanged);
        break;
    }
    assignObserved(this, prompt_, composePrompt(selectedStyle_, selectedColor_, selectedObject_),
                   &PromptComposer::promptChanged);
}

} // namespace orvanel
