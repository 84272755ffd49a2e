# Sums one column of a CSV file and prints count, total and average.
# The column is the second unless given: awk -v col=3 -f sum-column.awk data.csv
# Lines whose field is not a number (a heading, for example) are skipped.
BEGIN {
    FS = ","
    if (col == "")
        col = 2
}
{
    value = $col
    gsub(/^[ \t"]+|[ \t"]+$/, "", value)
    if (value ~ /^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)$/) {
        total += value
        count++
    } else if (NR > 1) {
        skipped++
    }
}
END {
    printf "Rows:    %d\n", count
    printf "Total:   %.2f\n", total
    if (count > 0)
        printf "Average: %.2f\n", total / count
    if (skipped > 0)
        printf "Skipped: %d line(s) without a number in column %d\n", skipped, col
}
