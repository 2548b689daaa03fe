#include "createimagesview.h"

#include "community/imageuploader.h"
#include "generation/observedfield.h"
#include "platform/reviewprompt.h"
#include "platform/usagesignals.h"

#include <QThreadPool>
#include <algorithm>

Q_LOGGING_CATEGORY(lcGenerationScreen, "orvanel.generation.screen")

namespace orvanel {

namespace {
// Stops a clock and lets it go once control is back in the event loop: it may be the very timer
// whose tick is running.
void retire(std::unique_ptr<ScheduledTimer>& timer) {
    if (!timer)
        return;
    timer->stop();
    timer.release()->deleteLater();
}
} // namespace

QStringList CreateImagesView::statusMessages() {
    return {QStringLiteral("Generating..."), QStringLiteral("Applying shaders..."),
            QStringLiteral("Blending colors..."), QStringLiteral("Rendering textures..."),
            QStringLiteral("Wrapping up...")};
}

CreateImagesView::CreateImagesView(QObject* parent) : QObject(parent) {
    connect(&composer_, &PromptComposer::optionSelected, this, [this] { buttonPress_.impactOccurred(); });
    connect(&composer_, &PromptComposer::selectedColorChanged, this, &CreateImagesView::colorSwatchChanged);
    connect(&statusTimer_, &ScheduledTimer::timeout, this, &CreateImagesView::statusTick);
    statusTimer_.start(kStatusTick, true);
}

CreateImagesView::~CreateImagesView() {
    retire(progressTimer_);
    retire(wrappingTimer_);
}

void CreateImagesView::setViewModel(CreateImageViewModel* viewModel) {
    if (viewModel_ == viewModel)
        return;
    if (viewModel_)
        disconnect(viewModel_, nullptr, this, nullptr);
    viewModel_ = viewModel;
    if (viewModel_) {
        connect(viewModel_, &CreateImageViewModel::imageURLStringsChanged, this,
                &CreateImagesView::resultsChanged);
        connect(viewModel_, &CreateImageViewModel::queueStatusMessageChanged, this,
                &CreateImagesView::statusTextChanged);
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
    return statusMessages().at(currentMessageIndex_);
}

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
    cancelGenerationTask();
    viewModel_->cancelGeneration();
    viewModel_->setImageURLStrings({});
    setIsGenerating(true);
    startStatusCycle();
    startProgress();
    const quint64 attempt = ++currentAttempt_;
    CancelToken task;
    generationTask_ = task;
    QCoro::connect(viewModel_->generateImages(composer_.prompt(), task), this,
                   [this, attempt](GenerationOutcome outcome) { handleOutcome(outcome, attempt); });
}

void CreateImagesView::handleOutcome(GenerationOutcome outcome, quint64 attempt) {
    if (attempt != currentAttempt_)
        return; // a superseded attempt: the current one owns the task handle, the clocks and the view
    generationTask_.reset();
    switch (outcome) {
    case GenerationOutcome::succeeded:
        finishProgress(true);
        haptic_.notificationOccurred(FeedbackGenerator::Notification::success);
        break; // the results' appearance ends the generating view
    case GenerationOutcome::failed: {
        finishProgress(false);
        setIsGenerating(false);
        haptic_.notificationOccurred(FeedbackGenerator::Notification::error);
        const std::optional<QString> lastError = viewModel_ ? viewModel_->lastError() : std::nullopt;
        if (lastError)
            qCInfo(lcGenerationScreen).noquote() << "Generation failed: " + *lastError;
        errorMessage_ = lastError.value_or(QStringLiteral("Couldn\u2019t generate image."));
        showError_ = true;
        emit alertsChanged();
        break;
    }
    case GenerationOutcome::cancelled:
        finishProgress(false);
        setIsGenerating(false);
        break;
    }
}

void CreateImagesView::cancelGenerationTask() {
    if (!generationTask_)
        return;
    generationTask_->cancel();
    generationTask_.reset();
}

void CreateImagesView::retryGeneration() {
    cancelGenerationTask();
    if (viewModel_)
        viewModel_->cancelGeneration();
    startGeneration();
}

void CreateImagesView::abandonGeneration() {
    cancelGenerationTask();
    if (viewModel_)
        viewModel_->cancelGeneration();
    finishProgress(false);
    setIsGenerating(false);
}

void CreateImagesView::discardResults() {
    cancelGenerationTask();
    if (viewModel_) {
        viewModel_->cancelGeneration();
        viewModel_->setImageURLStrings({});
    }
    setIsGenerating(false);
    finishProgress(false);
    haptic_.notificationOccurred(FeedbackGenerator::Notification::warning);
}

void CreateImagesView::saveResult(const QString& address) {
    haptic_.notificationOccurred(FeedbackGenerator::Notification::success);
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
    QThreadPool::globalInstance()->start([address, self = QPointer<CreateImagesView>(this)] {
        ImageUploader::uploadImage(address, [self](std::optional<QString> failure) {
            if (self)
                self->uploadFinished(failure);
        });
    });
}

void CreateImagesView::uploadFinished(const std::optional<QString>& failure) {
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
    setShowTimeoutDialog(false);
    switch (choice) {
    case WaitLonger:
        startWrappingTimer();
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
    for (int column = 0; column < 3; ++column)
        Scheduler::current().schedule(kColumnBounceDelays[column], this,
                                      [this, column] { emit bounceColumn(column); });
}

void CreateImagesView::screenDisappeared() {
    abandonGeneration();
}

void CreateImagesView::startProgress() {
    setProgress(0);
    retire(progressTimer_);
    progressTimer_ = std::make_unique<ScheduledTimer>();
    connect(progressTimer_.get(), &ScheduledTimer::timeout, this, &CreateImagesView::advanceProgress);
    progressTimer_->start(kProgressTick, true);
}

void CreateImagesView::advanceProgress() {
    setProgress(std::min(kSoftCap, progress_ + std::max((kSoftCap - progress_) * 0.045, 0.004)));
    if (progress_ >= 0.75 && !wrappingTimer_)
        startWrappingTimer();
}

void CreateImagesView::finishProgress(bool success) {
    Q_UNUSED(success) // every attempt starts again from 0, whatever the last one's outcome
    retire(progressTimer_);
    stopWrappingTimer();
    setProgress(0);
}

void CreateImagesView::startWrappingTimer() {
    retire(wrappingTimer_);
    setWrappingSeconds(kWrappingSeconds);
    wrappingTimer_ = std::make_unique<ScheduledTimer>();
    connect(wrappingTimer_.get(), &ScheduledTimer::timeout, this, &CreateImagesView::wrappingTick);
    wrappingTimer_->start(kWrappingTick, true);
    emit wrappingChanged();
}

void CreateImagesView::wrappingTick() {
    if (wrappingSeconds_ >= 1) {
        setWrappingSeconds(wrappingSeconds_ - 1);
        return;
    }
    retire(wrappingTimer_);
    emit wrappingChanged();
    setShowTimeoutDialog(true);
}

void CreateImagesView::stopWrappingTimer() {
    retire(wrappingTimer_);
    setWrappingSeconds(kWrappingSeconds);
    emit wrappingChanged();
}

void CreateImagesView::startStatusCycle() {
    isCycleComplete_ = false;
    currentMessageIndex_ = 0;
    statusTimer_.start(kStatusTick, true);
    emit statusTextChanged();
}

void CreateImagesView::statusTick() {
    if (!isGenerating_ || isCycleComplete_)
        return;
    if (currentMessageIndex_ < statusMessages().size() - 1) {
        ++currentMessageIndex_;
    } else {
        isCycleComplete_ = true;
        statusTimer_.stop();
    }
    emit statusTextChanged();
}

void CreateImagesView::resultsChanged() {
    const bool hasResults = !viewModel_->imageURLStrings().isEmpty();
    const bool appeared = hasResults && !hadResults_;
    hadResults_ = hasResults;
    if (appeared) {
        setIsGenerating(false);
        finishProgress(true);
    }
    emit screenStateChanged();
}

void CreateImagesView::setIsGenerating(bool generating) {
    assignObserved(this, isGenerating_, generating, &CreateImagesView::screenStateChanged);
}

void CreateImagesView::setProgress(double progress) {
    assignObserved(this, progress_, progress, &CreateImagesView::progressChanged);
}

void CreateImagesView::setShowTimeoutDialog(bool shown) {
    assignObserved(this, showTimeoutDialog_, shown, &CreateImagesView::showTimeoutDialogChanged);
}

void CreateImagesView::setWrappingSeconds(int seconds) {
    assignObserved(this, wrappingSeconds_, seconds, &CreateImagesView::wrappingChanged);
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
