// The conversion batch: the progress sheet runs it on its worker thread.
#include "app/NXAppController.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "model/DNGraphicsNode.h"
#include "platform/kit/Window.h"

// Builds a batch from the current source list and hands the progress sheet its run, update and
// interrupt callbacks. The callbacks share ownership of the batch, so it outlives this call.
// Returns without effect when the progress controller or the main window is missing.
void NXAppController::startConvert() {
    if (!progressController || !mainWindow) return;
    auto batch = std::make_shared<NXBatchConverter>();
    batch->setMediaFiles(*mediaFiles_);
    batch->setProgressController(progressController);
    batch_ = batch;
    // The first source alone picks the opening view: media type 1 in front starts with photos,
    // whatever follows it.
    const bool rendersFirst = !mediaFiles_->empty() && mediaFiles_->front()->mediaType() == 1;
    progressController->showWithInWindow(
        mainWindow, [batch] { batch->convertVideos(); }, [batch] { return batch->updaterConvert(); },
        [batch] { batch->interruptConvert(); },
        rendersFirst ? NXProgressController::BeginWithPhotosView : NXProgressController::BeginWithConvertView,
        batch);
    validateActions();
}
