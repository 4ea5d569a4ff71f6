#!/usr/bin/env bash
# Makes the seed files of the image readers' fuzzers with netpbm's converters
# (Debian's netpbm package). Run from this folder; the seeds are kept in git.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ppmpat -gingham2 -color red,blue 12 9 > "$work/small.ppm"
ppmpat -anticamo 24 16 > "$work/many.ppm"
pgmramp -lr 10 4 > "$work/grey.pgm"
pgmtopbm "$work/grey.pgm" > "$work/bits.pbm"
mkdir -p gif-corpus jpeg-corpus bmp-corpus netpbm-corpus xbm-corpus xpm-corpus xwd-corpus
pamtogif "$work/small.ppm" > gif-corpus/small.gif
pamtogif -interlace "$work/many.ppm" > gif-corpus/interlaced.gif
pamtogif -transparent=red "$work/small.ppm" > gif-corpus/transparent.gif
pnmtojpeg -quality=50 "$work/many.ppm" > jpeg-corpus/colour.jpg
pnmtojpeg -progressive "$work/small.ppm" > jpeg-corpus/progressive.jpg
pnmtojpeg -greyscale -density=28x28dpcm "$work/grey.pgm" > jpeg-corpus/grey.jpg
ppmtobmp -bpp=24 "$work/small.ppm" > bmp-corpus/rgb24.bmp
ppmtobmp -bpp=8 "$work/small.ppm" > bmp-corpus/palette8.bmp
ppmtobmp -bpp=1 "$work/bits.pbm" > bmp-corpus/bits1.bmp
ppmtobmp -windows -bpp=4 "$work/small.ppm" > bmp-corpus/palette4.bmp
cp "$work/small.ppm" netpbm-corpus/p6.ppm
cp "$work/grey.pgm" netpbm-corpus/p5.pgm
cp "$work/bits.pbm" netpbm-corpus/p4.pbm
pnmtoplainpnm "$work/small.ppm" > netpbm-corpus/p3.ppm
pnmtoplainpnm "$work/grey.pgm" > netpbm-corpus/p2.pgm
pnmtoplainpnm "$work/bits.pbm" > netpbm-corpus/p1.pbm
pamdepth 65535 "$work/small.ppm" > netpbm-corpus/p6-16bit.ppm
pbmtoxbm "$work/bits.pbm" > xbm-corpus/bits.xbm
ppmtoxpm "$work/small.ppm" > xpm-corpus/small.xpm
ppmtoxpm "$work/many.ppm" > xpm-corpus/many.xpm
pnmtoxwd "$work/small.ppm" > xwd-corpus/small.xwd
pnmtoxwd -pseudodepth=8 "$work/small.ppm" > xwd-corpus/pseudo.xwd
pnmtoxwd "$work/bits.pbm" > xwd-corpus/bits.xwd
