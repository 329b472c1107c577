# Bar charts of each route's time as a multiple of memcpy, one panel per frame
# size: quillon's best kernel level, libyuv's closest function and GStreamer's
# converter, each warm beside cold (every ratio against the memcpy of the same
# cache state). Called by scripts/bench.sh with data= and out= set; the data
# holds one block per size, 1920x1080 then 3840x2160.
set terminal pngcairo size 1400,1100 font "sans,10" noenhanced
set output out
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.9 border -1
set boxwidth 0.9
set xtics rotate by -30 scale 0
set grid ytics
set logscale y 2
set yrange [0.25:*]
set ylabel "× memcpy of the bytes moved (lower is faster)"
set key top left horizontal
set lmargin 10
set rmargin 12
set multiplot layout 2,1
do for [block = 0:1] {
  set title (block == 0 ? "1920x1080" : "3840x2160").", warm and cold caches, log scale"
  plot data index block using ($2 > 0 ? $2 : NaN):xtic(1) title "quillon warm" lc rgb "#90cdf4", \
       '' index block using ($3 > 0 ? $3 : NaN) title "quillon cold" lc rgb "#2b6cb0", \
       '' index block using ($4 > 0 ? $4 : NaN) title "libyuv warm" lc rgb "#fbd38d", \
       '' index block using ($5 > 0 ? $5 : NaN) title "libyuv cold" lc rgb "#c05621", \
       '' index block using ($6 > 0 ? $6 : NaN) title "GStreamer warm" lc rgb "#c6f6d5", \
       '' index block using ($7 > 0 ? $7 : NaN) title "GStreamer cold" lc rgb "#2f855a"
}
unset multiplot
