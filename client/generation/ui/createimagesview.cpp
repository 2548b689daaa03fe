/*
 * Drives the generation screen. It combines the prompt composer, the generation clocks and an
 * externally supplied CreateImageViewModel into a screen state, status text, alerts and haptic
 * feedback. Each started generation gets a new attempt number, and an outcome is applied only if
 * its attempt is still current, so a superseded run cannot stop the clocks or change the view. The
 * screen state is derived: results win over generating, and generating wins over choosing. The
 * view model must be set before a generation starts.
 */
#include "createimagesview.h"

#include "backend/blockingread.h"
#include "community/imageuploader.h"
#include "platform/observedfield.h"
#include "platform/reviewprompt.h"
#include "platform/usagesignals.h"

Q_LOGGING_CATEGORY(lcGenerationScreen, "orvanel.generation.screen")

namespace orvanel {

// Composer and clock signals are re-emitted as the screen's own notifications. When the countdown
// elapses, the timeout dialog is raised.
CreateImagesView::CreateImagesView(QObject* parent) : QObject(parent) {
    connect(&composer_, &PromptComposer::optionSelected, this, [this] { buttonPress_.impactOccurred(); });
    connect(&composer_, &PromptComposer::selectedColorChanged, this, &CreateImagesView::colorSwatchChanged);
    connect(&clocks_, &GenerationClocks::progressChanged, this, &CreateImagesView::progressChanged);
    connect(&clocks_, &GenerationClocks::wrappingChanged, this, &CreateImagesView::wrappingChanged);
    connect(&clocks_, &GenerationClocks::statusChanged, this, &CreateImagesView::statusTextChanged);
    connect(&clocks_, &GenerationClocks::countdownElapsed, this, [this] { setShowTimeoutDialog(true); });
}

CreateImagesView::~CreateImagesView() = default;

void CreateImagesView::setViewModel(CreateImageViewModel* viewModel) {
    if (viewModel_ == viewModel)
        return;
    // Drops every connection from the old model to this view, so it can no longer trigger
    // resultsChanged.
    if (viewModel_)
        disconnect(viewModel_, nullptr, this, nullptr);
    viewModel_ = viewModel;
    if (viewModel_) {
        connect(viewModel_, &CreateImageViewModel::imageURLStringsChanged, this,
                &CreateImagesView::resultsChanged);
        connect(viewModel_, &CreateImageViewModel::queueStatusMessageChanged, this,
                &CreateImagesView::statusTextChanged);
        // Seeded from the new model's list, so resultsChanged reacts only to a later change from
        // empty to non-empty.
        hadResults_ = !viewModel_->imageURLStrings().isEmpty();
    }
    emit viewModelChanged();
    emit screenStateChanged();
    emit statusTextChanged();
}

CreateImagesView::ScreenState CreateImagesView::screenState() const {
    if (viewModel_ && !viewModel_->imageURLStrings().isEmpty())
        return Results;
    return isGenerating_ ? Generating : Choosing;
}

QString CreateImagesView::statusText() const {
    if (viewModel_ && viewModel_->queueStatusMessage())
        return *viewModel_->queueStatusMessage();
    return clocks_.statusMessage();
}

// The int follows the Column order: 0 style, 1 color, 2 object.
void CreateImagesView::selectOption(int column, const QString& choice) {
    composer_.selectOption(static_cast<PromptComposer::Column>(column), choice);
}

void CreateImagesView::generate() {
    haptic_.notificationOccurred(FeedbackGenerator::Notification::success);
    UsageSignals::send(QStringLiteral("Wallpaper_Generated"));
    qCInfo(lcGenerationScreen).noquote() << "Prompt sent to the generation service: " + composer_.prompt();
    startGeneration();
}

void CreateImagesView::startGeneration() {
    Q_ASSERT(viewModel_);
    // The previous attempt is cancelled and its results are cleared before generating begins.
    // Because screenState checks results first, leftover images would otherwise keep the screen in
    // Results.
    cancelGenerationTask();
    viewModel_->cancelGeneration();
    viewModel_->setImageURLStrings({});
    setIsGenerating(true);
    clocks_.start();
    // The number is captured by the completion lambda and compared in handleOutcome.
    const quint64 attempt = ++currentAttempt_;
    CancelToken task;
    generationTask_ = task;
    QCoro::connect(viewModel_->generateImages(composer_.prompt(), task), this,
                   [this, attempt](GenerationOutcome outcome) { handleOutcome(outcome, attempt); });
}

void CreateImagesView::handleOutcome(GenerationOutcome outcome, quint64 attempt) {
    // Example: attempt 3 is running and a retry starts attempt 4. Attempt 3's cancelled outcome
    // then arrives carrying 3, which no longer matches currentAttempt_, and is ignored.
    if (attempt != currentAttempt_)
        return; // a superseded attempt: the current one owns the task handle, the clocks and the view
    generationTask_.reset();
    switch (outcome) {
    case GenerationOutcome::succeeded:
        clocks_.stopProgress();
        haptic_.notificationOccurred(FeedbackGenerator::Notification::success);
        // isGenerating_ is left set here; resultsChanged clears it when the images appear.
        break; // the results' appearance ends the generating view
    case GenerationOutcome::failed: {
        clocks_.stopProgress();
        setIsGenerating(false);
        haptic_.notificationOccurred(FeedbackGenerator::Notification::error);
        const std::optional<QString> lastError = viewModel_ ? viewModel_->lastError() : std::nullopt;
        if (lastError)
            qCInfo(lcGenerationScreen).noquote() << "Generation failed: " + *lastError;
        // Uses the view model's reason when there is one, otherwise a generic translated message.
        errorMessage_ = lastError.value_or(tr("Couldn\u2019t generate image."));
        showError_ = true;
        emit alertsChanged();
        break;
    }
    case GenerationOutcome::cancelled:
        clocks_.stopProgress();
        setIsGenerating(false);
        break;
    }
}

void CreateImagesView::cancelGenerationTask() {
    if (!generationTask_)
        return;
    generationTask_->cancel();
    // Resetting makes a second call do nothing.
    generationTask_.reset();
}

void CreateImagesView::retryGeneration() {
    cancelGenerationTask();
    if (viewModel_)
        viewModel_->cancelGeneration();
    startGeneration();
}

void CreateImagesView::abandonGeneration() {
    // Used for the timeout dialog's Cancel and when the screen disappears.
    cancelGenerationTask();
    if (viewModel_)
        viewModel_->cancelGeneration();
    clocks_.stopProgress();
    setIsGenerating(false);
}

void CreateImagesView::discardResults() {
    cancelGenerationTask();
    if (viewModel_) {
        viewModel_->cancelGeneration();
        // Emptying the list triggers resultsChanged, which moves the screen back to Choosing.
        viewModel_->setImageURLStrings({});
    }
    setIsGenerating(false);
    clocks_.stopProgress();
    haptic_.notificationOccurred(FeedbackGenerator::Notification::warning);
}

void CreateImagesView::saveResult(const QString& address) {
    haptic_.notificationOccurred(FeedbackGenerator::Notification::success);
    // The download alert appears before the save finishes; a failure later shows a second alert
    // with its reason.
    setShowDownloadAlert(true);
    ReviewPrompt::instance().requestReview();
    // A failure is owned up to after the optimistic toast, with its reason.
    whenSaveFails(saver_.saveImageFromURL(address, QString(), PhotoAlbumSaver::Fetch::blockingRead), this,
                  [this](const QString& reason) { saveFailed(reason); });
}

void CreateImagesView::saveFailed(const QString& reason) {
    saveFailureReason_ = reason;
    showSaveFailedAlert_ = true;
    emit alertsChanged();
}

void CreateImagesView::uploadResult(const QString& address) {
    if (hasUploaded_)
        return; // the upload buttons are disabled for the rest of this screen's life
    haptic_.notificationOccurred(FeedbackGenerator::Notification::success);
    hasUploaded_ = true;
    emit hasUploadedChanged();
    setShowUploadAlert(true);
    UsageSignals::send(QStringLiteral("Wallpaper_Uploaded"));
    // The upload runs on the blocking-read pool. The QPointer lets a completion that arrives after
    // this view is destroyed do nothing.
    blockingReadPool().start([address, self = QPointer<CreateImagesView>(this)] {
        ImageUploader::uploadImage(address, [self](std::optional<QString> failure) {
            if (self)
                self->uploadFinished(failure);
        });
    });
}

void CreateImagesView::uploadFinished(const std::optional<QString>& failure) {
    // No failure means success, which needs no further action.
    if (!failure)
        return;
    // The user may try again: the upload buttons come back.
    uploadFailureReason_ = *failure;
    showUploadFailedAlert_ = true;
    emit alertsChanged();
    hasUploaded_ = false;
    emit hasUploadedChanged();
}

void CreateImagesView::answerTimeoutDialog(TimeoutChoice choice) {
    // The dialog closes before any choice acts, so a retry starts with it hidden.
    setShowTimeoutDialog(false);
    switch (choice) {
    case WaitLonger:
        clocks_.waitLonger();
        break;
    case Retry:
        retryGeneration();
        break;
    case Cancel:
        abandonGeneration();
        break;
    }
}

void CreateImagesView::choicesAppeared() {
    // Each column bounces after its own delay from kColumnBounceDelays. Scheduling with this as
    // context ties the callbacks to this view.
    for (int column = 0; column < 3; ++column)
        Scheduler::current().schedule(kColumnBounceDelays[column], this,
                                      [this, column] { emit bounceColumn(column); });
}

void CreateImagesView::screenDisappeared() {
    abandonGeneration();
}

void CreateImagesView::resultsChanged() {
    // Connected only while viewModel_ is set, so it is not null here. Example: [] to [a, b] counts
    // as appearing and ends generating; [a, b] to [c] does not.
    const bool hasResults = !viewModel_->imageURLStrings().isEmpty();
    const bool appeared = hasResults && !hadResults_;
    hadResults_ = hasResults;
    if (appeared) {
        setIsGenerating(false);
        clocks_.stopProgress();
    }
    emit screenStateChanged();
}

void CreateImagesView::setIsGenerating(bool generating) {
    // Status messages stop whenever generating ends, whichever path ended it.
    if (!generating)
        clocks_.stopStatus();
    assignObserved(this, isGenerating_, generating, &CreateImagesView::screenStateChanged);
}

void CreateImagesView::setShowTimeoutDialog(bool shown) {
    assignObserved(this, showTimeoutDialog_, shown, &CreateImagesView::showTimeoutDialogChanged);
}

void CreateImagesView::setShowDownloadAlert(bool shown) {
    assignObserved(this, showDownloadAlert_, shown, &CreateImagesView::alertsChanged);
}

void CreateImagesView::setShowUploadAlert(bool shown) {
    assignObserved(this, showUploadAlert_, shown, &CreateImagesView::alertsChanged);
}

void CreateImagesView::setShowSaveFailedAlert(bool shown) {
    assignObserved(this, showSaveFailedAlert_, shown, &CreateImagesView::alertsChanged);
}

void CreateImagesView::setShowUploadFailedAlert(bool shown) {
    assignObserved(this, showUploadFailedAlert_, shown, &CreateImagesView::alertsChanged);
}

void CreateImagesView::setShowError(bool shown) {
    assignObserved(this, showError_, shown, &CreateImagesView::alertsChanged);
}

} // namespace orvanel
