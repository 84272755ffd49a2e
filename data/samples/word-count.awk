# Counts lines, words and characters, then lists the ten most frequent words
# (letter case ignored; ties in alphabetical order).
{
    lines++
    chars += length($0) + 1
    text = tolower($0)
    gsub(/[^a-z0-9']+/, " ", text)
    n = split(text, found, " ")
    for (i = 1; i <= n; i++) {
        if (!(found[i] in freq))
            order[++distinct] = found[i]
        freq[found[i]]++
    }
    words += NF
}
END {
    printf "Lines: %d  Words: %d  Characters: %d\n", lines, words, chars
    # Insertion sort: portable to every awk, fast enough for the few thousand words of a text.
    for (i = 2; i <= distinct; i++) {
        w = order[i]
        for (j = i - 1; j > 0 && before(w, order[j]); j--)
            order[j + 1] = order[j]
        order[j + 1] = w
    }
    for (i = 1; i <= distinct && i <= 10; i++)
        printf "%6d  %s\n", freq[order[i]], order[i]
}
function before(a, b) {
    return freq[a] > freq[b] || (freq[a] == freq[b] && a < b)
}
