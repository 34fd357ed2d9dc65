#!/usr/bin/env bash
# Records the output of real programs, as a terminal of 80 x 24 receives
# it, for the tracker's tests: each file holds the bytes a program wrote.
# Usage: tests/streams/record.sh   (run from anywhere; needs script(1),
# gcc, vttest and tmux)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

record() { # name command
  script -q -e -c "stty cols 80 rows 24; $2" "$work/raw" >/dev/null </dev/null || true
  # script(1) adds a line of its own at each end.
  sed -e '1{/^Script started/d}' -e '${/^Script done/d}' "$work/raw" | head -c 60000 > "$here/$1"
}

record ls_color.bin "ls --color=always -l --time-style=+ /usr/bin | head -n 400"

cat > "$work/broken.c" <<'C'
int main(void) { return undefined_a + undefined_b * missing(1, "x") / (struct nothing *)0; }
void f(int x) { int y = x +; char *s = 12; s(3); for (;;) { break } }
C
for i in 1 2 3 4 5 6; do cat "$work/broken.c"; done | sed "s/f(/f$RANDOM(/" > "$work/many.c"
record gcc_errors.bin "cd $work && gcc -fdiagnostics-color=always -c -o /dev/null many.c"

# A shell with a coloured prompt that also sets the window title.
cat > "$work/rc" <<'RC'
cd /
PS1='\[\e]0;user@host: \w\a\e[1;32m\]user@host\[\e[0m\]:\[\e[1;34m\]\w\[\e[0m\]\$ '
RC
record shell.bin "printf 'cd /usr/share\nls --color=always | head -60\necho \$((6*7))\nprintf \"\\\\e[7mreverse\\\\e[m\\\\n\"\nseq 1 80\nexit\n' | bash --rcfile $work/rc -i 2>&1"

# UTF-8 text, some of it double-width or combining, long enough to scroll.
python3 - > "$work/utf8.txt" <<'PY'
words = ["na\u00efve", "caf\u00e9", "\u65e5\u672c\u8a9e", "e\u0301t\u00e9", "\u2500\u2500\u2524", "\U0001F600", "\u0416\u0443\u043a", "plain"]
for i in range(600):
    print(" ".join(words[(i + k) % len(words)] for k in range(i % 11)))
PY
record cat_utf8.bin "cat $work/utf8.txt"

# vttest's first screens (cursor movements), driven through tmux.
sock=record-streams-$$
tmux -L "$sock" new -d -x 80 -y 24 "script -q -c vttest $work/vt"
sleep 1
tmux -L "$sock" send-keys 1 Enter
for _ in 1 2 3 4 5 6; do sleep 1; tmux -L "$sock" send-keys Enter; done
sleep 1
tmux -L "$sock" kill-server 2>/dev/null || true
sed -e '1{/^Script started/d}' "$work/vt" | head -c 60000 > "$here/vttest.bin"
