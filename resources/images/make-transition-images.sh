#!/bin/sh
# Makes the two pictures of the slideshow transitions, kept here as files:
#   NXI2VShading.tiff  the light of the ripple and page-curl transitions: a soft round highlight,
#                      a little above the middle, on mid grey;
#   NXI2VBlank.jpg     a black 720 x 480 frame.
# Run it from anywhere; it needs ffmpeg.
set -eu
cd "$(dirname "$0")"
ffmpeg -v error -y -f lavfi -i "color=c=black:s=128x128:d=1,format=gray" -frames:v 1 \
  -vf "geq=lum='min(255, 110 + 145*exp(-((X-64)*(X-64) + (Y-52)*(Y-52))/900))',format=rgb24" \
  -compression_algo deflate NXI2VShading.tiff
ffmpeg -v error -y -f lavfi -i "color=c=black:s=720x480:d=1" -frames:v 1 -q:v 2 NXI2VBlank.jpg
