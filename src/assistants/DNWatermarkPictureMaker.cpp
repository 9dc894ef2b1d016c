/*
 * Passes pathOfWatermarkFile_alpha to the argv builder services as their callback for watermark
 * pictures.
 */
#include "assistants/DNWatermarkPictureMaker.h"

#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"
#include "model/DNFileNode+Watermark.h"

void DNInstallWatermarkPictureMaker() {
    DNSetWatermarkPictureMaker(pathOfWatermarkFile_alpha);
}
