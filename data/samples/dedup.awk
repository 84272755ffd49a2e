# Copies the input without repeated lines: each line is printed the first time
# it occurs, in its original order. Lines differing only in trailing blanks are
# taken as equal.
{
    key = $0
    sub(/[ \t\r]+$/, "", key)
}
!(key in seen) {
    seen[key] = 1
    print
}
