# Turns semicolon-separated records "last;first;date;amount" with dates as
# DD.MM.YYYY into an aligned table "first last  YYYY-MM-DD  amount".
BEGIN {
    FS = ";"
}
NF < 4 || $1 ~ /^#/ {
    next
}
{
    split($3, d, ".")
    date = sprintf("%04d-%02d-%02d", d[3], d[2], d[1])
    printf "%-24s %s %10.2f\n", $2 " " $1, date, $4
    sum += $4
}
END {
    printf "%-24s %10s %10.2f\n", "Sum", "", sum
}
