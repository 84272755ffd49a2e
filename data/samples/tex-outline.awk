# Prints the numbered outline of a LaTeX document (chapters, sections and
# subsections) with the line number of each heading. Starred headings are
# listed without a number. Books and reports number from their chapters.
BEGIN {
    top = 2
}
/^[ \t]*\\documentclass.*\{(book|report)\}/ {
    top = 1
}
match($0, /\\chapter\*?\{/) {
    heading(1)
}
match($0, /\\section\*?\{/) {
    heading(2)
}
match($0, /\\subsection\*?\{/) {
    heading(3)
}
function heading(level,    title, number, indent, l) {
    title = substr($0, RSTART + RLENGTH)
    sub(/\}.*$/, "", title)
    if (substr($0, RSTART + RLENGTH - 2, 1) != "*") {
        count[level]++
        for (l = level + 1; l <= 3; l++)
            count[l] = 0
        number = count[top]
        for (l = top + 1; l <= level; l++)
            number = number "." count[l]
        title = number " " title
    }
    for (l = top; l < level; l++)
        indent = indent "  "
    printf "%5d  %s%s\n", NR, indent, title
}
