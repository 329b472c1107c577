# Bar chart of each route's time as a multiple of memcpy, quillon's best kernel
# level beside libyuv's closest function. Called by scripts/bench.sh with
# data= and out= set.
set terminal pngcairo size 1100,600 font "sans,10" noenhanced
set output out
set title "1920x1080, time as a multiple of memcpy of the bytes moved (lower is faster, log scale)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set xtics rotate by -35 scale 0
set grid ytics
set logscale y 2
set yrange [0.5:*]
set bmargin 12
set rmargin 14
set key top left
plot data using 2:xtic(1) title "quillon" lc rgb "#2b6cb0", \
     '' using ($3 > 0 ? $3 : NaN) title "libyuv" lc rgb "#c05621"
