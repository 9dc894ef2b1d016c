# Sourced by the build scripts: settings every build of this tree shares.
#
# ccache keys objects by paths relative to the checkout and leaves the working folder out of the
# hash, so a fresh clone of the same commit in another folder (as CI makes) reuses the objects of
# the working tree's own build. A sanitizer build of the whole tree takes several gigabytes.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
