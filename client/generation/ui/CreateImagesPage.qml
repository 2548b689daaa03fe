// The "Create" screen: the choice columns, the generating view or the result cards, the Generate
// button, the privacy note, the toasts and the "Still working" dialog. State and flow live in
// CreateImagesView; this file draws it and forwards taps.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Orvanel.Components
import Orvanel.Generation

Item {
    id: page

    required property CreateImageViewModel viewModel
    readonly property alias view: createView
    signal back()

    CreateImagesView {
        id: createView
        viewModel: page.viewModel
    }

    StackView.onDeactivated: createView.screenDisappeared()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // While the "Still working" dialog asks, the keyboard reaches only its choices.
        enabled: !createView.showTimeoutDialog

        NavigationBar {
            Layout.fillWidth: true
            title: qsTr("Create")
            canGoBack: true
            onBack: page.back()
        }

        Item {
            id: mainArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            ChoiceColumns {
                id: choices
                objectName: "choices"
                anchors.fill: parent
                anchors.topMargin: 4
                view: createView
                visible: createView.screenState === CreateImagesView.Choosing
                onVisibleChanged: if (visible) createView.choicesAppeared()
                Component.onCompleted: if (visible) createView.choicesAppeared()
            }

            GeneratingView {
                objectName: "generatingView"
                anchors.fill: parent
                visible: createView.screenState === CreateImagesView.Generating
                statusText: createView.statusText
            }

            ResultList {
                objectName: "results"
                anchors.fill: parent
                visible: createView.screenState === CreateImagesView.Results
                addresses: page.viewModel ? page.viewModel.imageURLStrings : []
                description: qsTr("Generated wallpaper: %1, %2, %3").arg(qsTranslate("PromptComposer", createView.composer.selectedStyle))
                    .arg(qsTranslate("PromptComposer", createView.composer.selectedColor))
                    .arg(qsTranslate("PromptComposer", createView.composer.selectedObject))
                uploadDisabled: createView.hasUploaded
                onDiscard: createView.discardResults()
                onUpload: (address) => createView.uploadResult(address)
                onSave: (address) => createView.saveResult(address)
            }
        }

        Item {
            visible: createView.screenState === CreateImagesView.Choosing
            Layout.fillWidth: true
            Layout.preferredHeight: generateButton.implicitHeight + 40
            Layout.topMargin: 8

            GradientButtonStyle {
                id: generateButton
                objectName: "generateButton"
                anchors.centerIn: parent
                Accessible.name: generateLabel.text
                onClicked: createView.generate()
                layer.enabled: true
                layer.effect: DropShadow {
                    color: Qt.rgba(1, 1, 1, 0.5)
                    radius: 24
                    samples: 49
                    verticalOffset: 10
                    transparentBorder: true
                }

                Row {
                    // As wide as the screen allows: a longer word takes the padding first.
                    readonly property real padding: Math.max(16, Math.min(100, (page.width - 60 - generateIcon.width - generateLabel.implicitWidth) / 2))
                    leftPadding: padding
                    rightPadding: padding
                    topPadding: 6
                    bottomPadding: 6
                    spacing: 8
                    SymbolIcon { id: generateIcon; symbol: "sparkles"; size: 22; anchors.verticalCenter: parent.verticalCenter }
                    Text { id: generateLabel; text: qsTr("Generate"); color: "white"; font.pixelSize: 20; font.bold: true }
                }
            }
        }

        Row {
            objectName: "privacyNote"
            visible: createView.screenState !== CreateImagesView.Results
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: page.width - 32
            Layout.bottomMargin: 16
            Layout.topMargin: 4
            spacing: 6
            SymbolIcon {
                symbol: "shield.lefthalf.filled.badge.checkmark"
                size: 15
                color: Theme.secondaryText
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                width: Math.min(implicitWidth, page.width - 60)
                text: qsTr("Generated images are kept private unless you choose to upload and share with the community.")
                color: Theme.secondaryText
                font.pixelSize: 13
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    Toast {
        objectName: "savedToast"
        shown: createView.showDownloadAlert
        title: qsTr("Wallpaper saved")
        duration: 2000
        onDismissed: createView.showDownloadAlert = false
    }
    Toast {
        objectName: "uploadedToast"
        shown: createView.showUploadAlert
        title: qsTr("Uploaded. Thanks for sharing!")
        duration: 2000
        onDismissed: createView.showUploadAlert = false
    }
    // A failure follows its optimistic toast, once that one has gone.
    Toast {
        objectName: "saveFailedToast"
        kind: "error"
        shown: createView.showSaveFailedAlert && !createView.showDownloadAlert
        title: qsTr("Couldn't save the wallpaper")
        subtitle: qsTranslate("FailureReason", createView.saveFailureReason)
        duration: 3000
        onDismissed: createView.showSaveFailedAlert = false
    }
    Toast {
        objectName: "uploadFailedToast"
        kind: "error"
        shown: createView.showUploadFailedAlert && !createView.showUploadAlert
        title: qsTr("Upload failed")
        subtitle: qsTranslate("FailureReason", createView.uploadFailureReason)
        duration: 3000
        onDismissed: createView.showUploadFailedAlert = false
    }
    Toast {
        objectName: "errorToast"
        shown: createView.showError
        kind: "error"
        title: qsTr("Error")
        subtitle: createView.errorMessage
        duration: 3000
        onDismissed: createView.showError = false
    }

    StillWorkingDialog {
        objectName: "stillWorkingDialog"
        anchors.fill: parent
        shown: createView.showTimeoutDialog
        onAnswered: (choice) => createView.answerTimeoutDialog(choice)
    }
}
