#!/usr/bin/env bash
# Takes the README's screenshots as users see the windows: Vantro under Xvfb with the openbox
# window manager, which frames each window. Writes
# docs/screenshots/{main,filter,tooltip,pack,history,view-menu,settings,browser,about,lines}.png.
# Needs a build in build/ (scripts/dev.sh run or test makes one).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh xvfb openbox x11-utils imagemagick xdotool fonts-dejavu-core
[ -x build/vantro ] || { echo "build/vantro is missing: run scripts/dev.sh run first" >&2; exit 1; }

exec tests/desktop/run-on.sh x11 bash -c '
set -euo pipefail
out=$PWD/docs/screenshots
# A short, fixed home folder, so that the settings dialog shows readable paths.
work=/home/player
rm -rf "$work"
mkdir "$work"
trap "kill \$vantro 2>/dev/null || true; rm -rf \"\$work\"" EXIT

# A ROM folder with a few games, their titles, and a snapshot of one of them.
# Moon Racer is a ROM with an iNES header that a DAT in the DAT folder lists without its header.
roms=$work/Games/NES
snaps=$work/Games/NES/Snaps
mkdir -p "$roms" "$snaps" "$work/.config/Vantro" "$work/.emu/snaps" "$work/.local/share/Vantro/dat"
for name in "Blaster Bros" "Cave Quest" "Dragon Lair II" "Moon Racer" "Pixel Knights" "Rally Racer" \
    "Sky Pilot" "Tank Patrol"; do
    printf "%s" "$name" >"$roms/$name.nes" # each its own game for the play history
done
python3 - "$roms/Moon Racer.nes" "$work/.local/share/Vantro/dat/Example Set.dat" <<PY
import hashlib, sys, zlib
body = bytes((i * 7) & 0xFF for i in range(131072))
header = bytes([0x4E, 0x45, 0x53, 0x1A, 8, 0, 0x13, 0] + [0] * 8)
open(sys.argv[1], "wb").write(header + body)
open(sys.argv[2], "w").write(
    "game (\n name \"Moon Racer (Europe)\"\n rom ( name \"Moon Racer (Europe).nes\" size %d crc %08x sha1 %s )\n)\n"
    % (len(body), zlib.crc32(body), hashlib.sha1(body).hexdigest()))
PY
# A thumbnail pack in the pack folder of the user: the box art of Moon Racer under the name of its game in
# the DAT, found although the ROM file is named otherwise.
boxarts="$work/.local/share/Vantro/thumbnails/Nintendo - Nintendo Entertainment System/Named_Boxarts"
mkdir -p "$boxarts"
convert -size 180x256 gradient:"#ff004d"-"#1d2b53" \
    -fill "#fff1e8" -draw "rectangle 12,12 168,56" \
    -fill "#1d2b53" -font DejaVu-Sans-Bold -pointsize 17 -annotate +20+41 "MOON RACER" \
    -fill "#ffec27" -draw "circle 90,150 90,190" \
    -fill "#29adff" -draw "rectangle 30,210 150,226" \
    "$boxarts/Moon Racer (Europe).png"
# A play history: Moon Racer, a favourite, played often; Sky Pilot once, earlier.
python3 - "$roms" "$work/.local/share/Vantro/history.sqlite" <<PY
import calendar, hashlib, sqlite3, sys
roms, path = sys.argv[1], sys.argv[2]
def key(name, skip):
    return "sha1:" + hashlib.sha1(open(roms + "/" + name, "rb").read()[skip:]).hexdigest()
db = sqlite3.connect(path)
db.execute("PRAGMA journal_mode=WAL")
db.execute("CREATE TABLE games (key TEXT PRIMARY KEY NOT NULL, last_path TEXT NOT NULL DEFAULT \"\","
           " plays INTEGER NOT NULL DEFAULT 0, seconds INTEGER NOT NULL DEFAULT 0,"
           " last_played INTEGER, favourite INTEGER NOT NULL DEFAULT 0)")
db.execute("PRAGMA user_version=1")
day = lambda d: calendar.timegm((2026, 12, d, 20, 0, 0))
db.execute("INSERT INTO games VALUES (?, ?, 12, 12000, ?, 1)",
           (key("Moon Racer.nes", 16), roms + "/Moon Racer.nes", day(13)))
db.execute("INSERT INTO games VALUES (?, ?, 1, 1500, ?, 0)",
           (key("Sky Pilot.nes", 0), roms + "/Sky Pilot.nes", day(2)))
db.commit()
PY
convert -size 256x240 gradient:"#1d2b53"-"#7e2553" \
    -fill "#ffec27" -draw "rectangle 20,180 236,196" \
    -fill "#29adff" -draw "circle 128,100 128,140" \
    -fill "#fff1e8" -draw "rectangle 40,40 60,60" -draw "rectangle 190,50 206,66" \
    "$snaps/Moon Racer.png"
cat >"$work/.config/Vantro/Vantro.conf" <<CONF
[Settings]
RomFolder=$roms/
SnapshotFolder=$snaps/
StartupFolder=$work/
FormLeft=600
FormTop=600
FormWidth=8400
FormHeight=5400
CONF

# Choosing ROMs is easiest from the keyboard: the title list has the focus.
XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share XDG_CACHE_HOME=$work/.cache \
    HOME=$work build/vantro &
vantro=$!
window=$(xdotool search --sync --onlyvisible --name "^Vantro$" | head -n 1)
sleep 1
xdotool windowactivate --sync "$window"
xdotool key Home Down Down Down
sleep 0.5
import -frame -window "$window" "$out/main.png"

# Typing filters the list.
xdotool type --delay 100 "ra"
sleep 0.5
import -frame -window "$window" "$out/filter.png"
xdotool key Escape
sleep 0.3

# Resting the mouse on Moon Racer shows which game the DAT says it is and what its header says.
xdotool mousemove --window "$window" 260 70
sleep 2
import -window root -crop 640x480+0+0 "$out/tooltip.png"
cp "$out/tooltip.png" "$out/history.png" # its last line is the play history
xdotool mousemove 0 0
sleep 0.3

# A click on the snapshot of Moon Racer steps to its box art from the pack, kept upright; resting the
# mouse on it says what it is.
xdotool mousemove --window "$window" 420 150 click 1
sleep 0.3
xdotool mousemove --window "$window" 300 110
sleep 2
import -window root -crop 780x440+0+0 "$out/pack.png"
xdotool mousemove 0 0
# The View menu, with the favourites shown.
xdotool key alt+v f
sleep 0.5
xdotool key alt+v
sleep 0.5
import -window root -crop 640x480+0+0 "$out/view-menu.png"
xdotool key Escape alt+v a
sleep 0.3

xdotool key alt+o v
dialog=$(xdotool search --sync --onlyvisible --name "^Settings$" | head -n 1)
sleep 0.5
import -frame -window "$dialog" "$out/settings.png"

# The folder browser of the snapshot folder (its "..." button, 265,201 in the dialog), at the
# home folder with the hidden folders shown and a path typed into the location line.
xdotool mousemove --window "$dialog" 265 201 click 1
browser=$(xdotool search --sync --onlyvisible --name "^Please select a folder:$" | head -n 1)
xdotool windowsize "$browser" 520 300
sleep 0.5
xdotool key ctrl+h shift+Tab Home
sleep 0.3
xdotool key alt+l ctrl+a
xdotool type --delay 50 "~/.emu/snaps"
sleep 0.5
xdotool key Escape # the completion list
sleep 0.3
import -frame -window "$browser" "$out/browser.png"
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.5

xdotool key alt+h a
about=$(xdotool search --sync --onlyvisible --name "^About Vantro$" | head -n 1)
sleep 0.5
import -frame -window "$about" "$out/about.png"
xdotool key Escape
sleep 0.3
kill -TERM "$vantro"
wait "$vantro" || true

# One line per game: a folder of a full set, several versions of most games, all in a DAT.
sets=$work/Games/Sets
mkdir -p "$sets" "$work/.config/VantroSets/Vantro"
python3 - "$sets" <<PY
import hashlib, sys, zlib
folder = sys.argv[1]
games = ["Cave Quest (USA)", "Cave Quest (Europe)", "Cave Quest (Japan)", "Dragon Lair II (Japan)",
         "Moon Racer (Europe)", "Moon Racer (Japan) (Beta)", "Sky Pilot (USA)",
         "Sky Pilot (USA) (Rev 1)", "Sky Pilot (Japan)", "Tank Patrol (World)"]
dat = ""
for game in games:
    body = (game * 40).encode()
    open(folder + "/" + game + ".nes", "wb").write(body)
    dat += "game ( name \"%s\" rom ( name \"%s.nes\" size %d crc %08x sha1 %s ) )\n" % (
        game, game, len(body), zlib.crc32(body), hashlib.sha1(body).hexdigest())
open(folder + "/Full Set.dat", "w").write(dat)
PY
cat >"$work/.config/VantroSets/Vantro/Vantro.conf" <<CONF
[Settings]
RomFolder=$sets/
SnapshotFolder=$snaps/
StartupFolder=$work/
UseCustomListBox=False
OneLinePerGame=True
FormLeft=600
FormTop=600
FormWidth=8400
FormHeight=5400
CONF
XDG_CONFIG_HOME=$work/.config/VantroSets XDG_DATA_HOME=$work/.local/share/Sets \
    XDG_CACHE_HOME=$work/.cache/Sets HOME=$work build/vantro &
vantro=$!
window=$(xdotool search --sync --onlyvisible --name "^Vantro$" | head -n 1)
sleep 2
xdotool windowactivate --sync "$window"
xdotool key Home
# Resting the mouse on Sky Pilot: its line is the latest revision, the others are in its tooltip.
xdotool mousemove --window "$window" 150 77
sleep 2
import -window root -crop 640x480+0+0 "$out/lines.png"
kill -TERM "$vantro"
wait "$vantro" || true
echo "screenshots written to $out"
'
