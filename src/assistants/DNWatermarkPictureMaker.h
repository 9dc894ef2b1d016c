// Hands the rendering of a file node's watermark picture to the file builders, which lay it over
// the video. Called once at start-up.
#pragma once

void DNInstallWatermarkPictureMaker();
