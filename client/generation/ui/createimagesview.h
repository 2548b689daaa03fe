// The "Create" screen's state and flow: the choice columns' prompt, a generation attempt from the
// Generate tap to its outcome, the "Still working" dialog, and saving, uploading or discarding results.
// The three clocks of the wait are a GenerationClocks of its own, shown through this object.
// Every screen instance starts fresh and shares the one CreateImageViewModel of the run.
#pragma once

#include "device/photoalbumsaver.h"
#include "generation/createimageviewmodel.h"
#include "generation/promptcomposer.h"
#include "generation/ui/generationclocks.h"
#include "platform/feedbackgenerator.h"
#include "scheduler/scheduler.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcGenerationScreen)

namespace orvanel {

class CreateImagesView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        orvanel::CreateImageViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(orvanel::PromptComposer* composer READ composer CONSTANT)
    // The tint of the color column: the swatch of the selected color.
    Q_PROPERTY(QColor colorSwatch READ currentColorSwatch NOTIFY colorSwatchChanged)
    Q_PROPERTY(ScreenState screenState READ screenState NOTIFY screenStateChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY screenStateChanged)
    Q_PROPERTY(bool hasUploaded READ hasUploaded NOTIFY hasUploadedChanged)
    Q_PROPERTY(bool showDownloadAlert READ showDownloadAlert WRITE setShowDownloadAlert NOTIFY alertsChanged)
    Q_PROPERTY(bool showUploadAlert READ showUploadAlert WRITE setShowUploadAlert NOTIFY alertsChanged)
    Q_PROPERTY(bool showError READ showError WRITE setShowError NOTIFY alertsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY alertsChanged)
    Q_PROPERTY(bool showTimeoutDialog READ showTimeoutDialog NOTIFY showTimeoutDialogChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(int wrappingSeconds READ wrappingSeconds NOTIFY wrappingChanged)
    Q_PROPERTY(bool isWrappingTimerRunning READ isWrappingTimerRunning NOTIFY wrappingChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool isCycleComplete READ isCycleComplete NOTIFY statusTextChanged)

  public:
    enum ScreenState { Choosing, Generating, Results };
    Q_ENUM(ScreenState)
    enum TimeoutChoice { WaitLonger, Retry, Cancel };
    Q_ENUM(TimeoutChoice)

    // When each choice column starts its bounce after the choices appear: style, color, element.
    static constexpr Milliseconds kColumnBounceDelays[3] = {Milliseconds(100), Milliseconds(300),
                                                            Milliseconds(600)};

    explicit CreateImagesView(QObject* parent = nullptr);
    ~CreateImagesView() override;

    CreateImageViewModel* viewModel() const { return viewModel_; }
    // Given once by the root view when the screen is made.
    void setViewModel(CreateImageViewModel* viewModel);
    PromptComposer* composer() { return &composer_; }

    QColor currentColorSwatch() const { return colorSwatch(composer_.selectedColor()); }
    ScreenState screenState() const;
    bool isGenerating() const { return isGenerating_; }
    bool hasUploaded() const { return hasUploaded_; }
    bool showDownloadAlert() const { return showDownloadAlert_; }
    void setShowDownloadAlert(bool shown);
    bool showUploadAlert() const { return showUploadAlert_; }
    void setShowUploadAlert(bool shown);
    bool showError() const { return showError_; }
    void setShowError(bool shown);
    QString errorMessage() const { return errorMessage_; }
    bool showTimeoutDialog() const { return showTimeoutDialog_; }
    double progress() const { return clocks_.progress(); }
    int wrappingSeconds() const { return clocks_.wrappingSeconds(); }
    bool isWrappingTimerRunning() const { return clocks_.isWrappingRunning(); }
    bool isProgressTimerRunning() const { return clocks_.isProgressRunning(); }
    bool isGenerationTaskRunning() const { return generationTask_.has_value(); }
    // The client's queue text when it has one, otherwise the rotating status text.
    QString statusText() const;
    bool isCycleComplete() const { return clocks_.isCycleComplete(); }

    // A chip of a column (0 style, 1 color, 2 element) was tapped.
    Q_INVOKABLE void selectOption(int column, const QString& choice);
    // The Generate button: success feedback, the usage signal, the console line, then startGeneration.
    Q_INVOKABLE void generate();
    Q_INVOKABLE void startGeneration();
    Q_INVOKABLE void retryGeneration();
    // The dialog's "Cancel" and leaving the screen; results stay as they are.
    Q_INVOKABLE void abandonGeneration();
    Q_INVOKABLE void discardResults();
    Q_INVOKABLE void saveResult(const QString& address);
    Q_INVOKABLE void uploadResult(const QString& address);
    // One of the "Still working" dialog's choices; each also closes the dialog. Waiting longer restarts
    // the countdown only while the attempt still runs.
    Q_INVOKABLE void answerTimeoutDialog(orvanel::CreateImagesView::TimeoutChoice choice);

    // Screen events: the choice columns came (back) on screen, and the screen was left.
    Q_INVOKABLE void choicesAppeared();
    Q_INVOKABLE void screenDisappeared();

  signals:
    void viewModelChanged();
    void colorSwatchChanged();
    void screenStateChanged();
    void hasUploadedChanged();
    void alertsChanged();
    void showTimeoutDialogChanged();
    void progressChanged();
    void wrappingChanged();
    void statusTextChanged();
    // A choice column (0 style, 1 color, 2 element) starts its bounce now.
    void bounceColumn(int column);

  private:
    // attempt identifies the startGeneration that began the task; an outcome of an earlier attempt
    // (one that Retry or a new Generate superseded) changes nothing.
    void handleOutcome(GenerationOutcome outcome, quint64 attempt);
    void cancelGenerationTask();
    void resultsChanged();
    void setIsGenerating(bool generating);
    void setShowTimeoutDialog(bool shown);

    QPointer<CreateImageViewModel> viewModel_;
    PromptComposer composer_;
    FeedbackGenerator haptic_{FeedbackGenerator::Kind::notification};
    FeedbackGenerator buttonPress_{FeedbackGenerator::Kind::impact};
    PhotoAlbumSaver saver_;
    bool isGenerating_ = false;
    bool hadResults_ = false;
    bool showDownloadAlert_ = false;
    bool showUploadAlert_ = false;
    bool hasUploaded_ = false;
    bool showError_ = false;
    QString errorMessage_;
    GenerationClocks clocks_;
    bool showTimeoutDialog_ = false;
    std::optional<CancelToken> generationTask_;
    quint64 currentAttempt_ = 0;
};

} // namespace orvanel
