#!/usr/bin/env python3
"""Generates the profile icons the list rows show, two pictures per icon name.

usage: generate-profile-icons.py [OUTPUT_FOLDER]

Writes OUTPUT_FOLDER/<name>_nor.svg (at rest) and <name>_on.svg (pressed) for every row of
ICONS; the folder defaults to resources/images/profileIcons beside this script. Format icons are
a tile with the format's short name, coloured by kind (video, audio, disc backup); device icons
are a drawn device. Every picture has a 52x52 view box and keeps its drawing inside the 58x58
frame of the row's profile button, the size of the default icon.
"""

import os
import sys

# Icon name, kind, label (formats) or shape (devices).
ICONS = [
    ("prf_mp4", "video", "MP4"),
    ("prf_hd_mp4", "video", "HD"),
    ("prf_mkv", "video", "MKV"),
    ("prf_avi", "video", "AVI"),
    ("prf_wmv", "video", "WMV"),
    ("prf_flv", "video", "FLV"),
    ("prf_mov", "video", "MOV"),
    ("prf_3gp", "video", "3GP"),
    ("prf_webm", "video", "WEBM"),
    ("prf_mpeg", "video", "MPEG"),
    ("prf_dv", "video", "DV"),
    ("prf_prores", "video", "PRORES"),
    ("prf_swf", "video", "SWF"),
    ("prf_rm", "video", "RM"),
    ("prf_asf", "video", "ASF"),
    ("prf_mp3", "audio", "MP3"),
    ("prf_aac", "audio", "AAC"),
    ("prf_m4a", "audio", "M4A"),
    ("prf_m4r", "audio", "M4R"),
    ("prf_wav", "audio", "WAV"),
    ("prf_flac", "audio", "FLAC"),
    ("prf_ogg", "audio", "OGG"),
    ("prf_wma", "audio", "WMA"),
    ("prf_ac3", "audio", "AC3"),
    ("prf_dts", "audio", "DTS"),
    ("prf_aiff", "audio", "AIFF"),
    ("prf_alac", "audio", "ALAC"),
    ("prf_caf", "audio", "CAF"),
    ("prf_au", "audio", "AU"),
    ("prf_ra", "audio", "RA"),
    ("prf_iso", "disc", "ISO"),
    ("prf_dvd_mpeg", "disc", "MPEG"),
    ("prf_dvd_mkv", "disc", "MKV"),
    ("prf_phone", "device", "phone"),
    ("prf_tablet", "device", "tablet"),
    ("prf_console", "device", "console"),
    ("prf_tv", "device", "tv"),
    ("prf_player", "device", "player"),
    ("prf_dvd", "device", "dvd"),
]

# Tile colours of each kind: gradient top, gradient bottom, outline; at rest and pressed.
TILE_COLOURS = {
    "video": {"nor": ("#5b93ea", "#2f65c2", "#22498c"), "on": ("#84b3f8", "#4a84e4", "#2f65c2")},
    "audio": {"nor": ("#3fbb8b", "#1d8a5f", "#156446"), "on": ("#68d6aa", "#2eae7b", "#1d8a5f")},
    "disc": {"nor": ("#f2a650", "#d2731f", "#9a5215"), "on": ("#ffc47d", "#ec9038", "#c0661a")},
}
# Device colours, those of the default icon: body, outline, screen.
DEVICE_COLOURS = {"nor": ("#4b5462", "#2b313b", "#3f7fe8"), "on": ("#2f65c2", "#2b313b", "#5b97f5")}

FONT = 'font-family="DejaVu Sans, sans-serif" font-weight="bold"'
# Advance widths of DejaVu Sans Bold in ems, to size and squeeze a label into the tile.
ADVANCE = dict(zip("ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                   [0.774, 0.762, 0.734, 0.830, 0.683, 0.683, 0.821, 0.837, 0.372, 0.372, 0.775, 0.637,
                    0.995, 0.837, 0.850, 0.733, 0.850, 0.770, 0.720, 0.682, 0.812, 0.774, 1.103, 0.771,
                    0.724, 0.725]))
ADVANCE.update({digit: 0.696 for digit in "0123456789"})
CAP_HEIGHT = 0.729

TILE = (7.5, 7.5, 37, 37)  # x, y, width, height
LABEL_WIDTH = 33
LABEL_CENTRE_Y = 35.5
LARGEST_LABEL = 13
SMALLEST_LABEL = 10


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="52" height="52" viewBox="0 0 52 52">\n'
            + body + "</svg>\n")


def label_text(label, colour):
    em = sum(ADVANCE[c] for c in label)
    size = max(SMALLEST_LABEL, min(LARGEST_LABEL, LABEL_WIDTH / em))
    squeeze = min(1.0, LABEL_WIDTH / (em * size))
    baseline = LABEL_CENTRE_Y + CAP_HEIGHT * size / 2
    place = f'translate(26 {baseline:g})' + (f' scale({squeeze:.3f} 1)' if squeeze < 1 else "")
    return (f'  <text transform="{place}" x="0" y="0" text-anchor="middle" {FONT} font-size="{size:.1f}" '
            f'fill="{colour}">{label}</text>\n')


def kind_glyph(kind, tile_colour):
    if kind == "video":  # a small screen with a play mark
        return ('  <rect x="18" y="12" width="16" height="11" rx="1.5" fill="#ffffff" fill-opacity="0.92"/>\n'
                f'  <path d="M24 14.5 L29 17.5 L24 20.5 Z" fill="{tile_colour}"/>\n')
    if kind == "audio":  # two beamed notes
        return ('  <g fill="#ffffff" fill-opacity="0.92">\n'
                '    <path d="M22.5 13.5 L32 11.5 V20 H30.6 V14.3 L23.9 15.7 V21.5 H22.5 Z"/>\n'
                '    <ellipse cx="21.3" cy="21.6" rx="2.3" ry="1.8"/>\n'
                '    <ellipse cx="29.4" cy="20.1" rx="2.3" ry="1.8"/>\n'
                '  </g>\n')
    # a disc
    return ('  <circle cx="26" cy="17.5" r="6.5" fill="#ffffff" fill-opacity="0.92"/>\n'
            f'  <circle cx="26" cy="17.5" r="3" fill="none" stroke="{tile_colour}" stroke-opacity="0.45"/>\n'
            f'  <circle cx="26" cy="17.5" r="1.6" fill="{tile_colour}"/>\n')


def format_icon(kind, label, state):
    top, bottom, outline = TILE_COLOURS[kind][state]
    x, y, w, h = TILE
    return svg(
        '  <defs>\n'
        '    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">\n'
        f'      <stop offset="0" stop-color="{top}"/>\n'
        f'      <stop offset="1" stop-color="{bottom}"/>\n'
        '    </linearGradient>\n'
        '  </defs>\n'
        f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="5" fill="url(#tile)" stroke="{outline}" '
        'stroke-width="1"/>\n'
        f'  <rect x="{x + 1.5}" y="{y + 1.5}" width="{w - 3}" height="{h / 2 - 2}" rx="3.5" fill="#ffffff" '
        'fill-opacity="0.14"/>\n'
        + kind_glyph(kind, bottom) + label_text(label, "#ffffff"))


def play_mark(cx, cy, size):
    half = size / 2
    return (f'  <path d="M{cx - half * 0.8:g} {cy - half:g} L{cx + half:g} {cy:g} L{cx - half * 0.8:g} '
            f'{cy + half:g} Z" fill="#ffffff"/>\n')


def device_icon(shape, state):
    body, outline, screen = DEVICE_COLOURS[state]
    edge = f'fill="{body}" stroke="{outline}" stroke-width="1"'
    if shape == "phone":
        return svg(f'  <rect x="16.5" y="6.5" width="19" height="39" rx="3.5" {edge}/>\n'
                   '  <rect x="23" y="9" width="6" height="1.2" rx="0.6" fill="#ffffff" fill-opacity="0.6"/>\n'
                   f'  <rect x="18.5" y="12" width="15" height="26" rx="1" fill="{screen}"/>\n'
                   + play_mark(26, 25, 7) +
                   '  <circle cx="26" cy="41.8" r="1.7" fill="#ffffff" fill-opacity="0.7"/>\n')
    if shape == "tablet":
        return svg(f'  <rect x="6.5" y="10.5" width="39" height="31" rx="3.5" {edge}/>\n'
                   f'  <rect x="11" y="13.5" width="30" height="25" rx="1" fill="{screen}"/>\n'
                   + play_mark(26, 26, 8) +
                   '  <circle cx="8.8" cy="26" r="1" fill="#ffffff" fill-opacity="0.6"/>\n')
    if shape == "tv":
        return svg(f'  <path d="M21 36 H31 L34 43.5 H18 Z" {edge}/>\n'
                   f'  <rect x="5.5" y="8.5" width="41" height="28" rx="2.5" {edge}/>\n'
                   f'  <rect x="8" y="11" width="36" height="23" rx="1" fill="{screen}"/>\n'
                   + play_mark(26, 22.5, 8))
    if shape == "player":
        return svg(f'  <rect x="14.5" y="6.5" width="23" height="39" rx="4" {edge}/>\n'
                   f'  <rect x="17.5" y="9.5" width="17" height="14" rx="1" fill="{screen}"/>\n'
                   + play_mark(26, 16.5, 6) +
                   '  <circle cx="26" cy="34.5" r="7.5" fill="#ffffff" fill-opacity="0.85"/>\n'
                   f'  <circle cx="26" cy="34.5" r="2.6" fill="{body}"/>\n')
    if shape == "console":
        return svg(f'  <path d="M15 16.5 H37 a8.5 8.5 0 0 1 8.2 6.2 l2.8 10 a4.7 4.7 0 0 1 -8 4.4 L35.5 32.5 '
                   f'H16.5 l-4.5 4.6 a4.7 4.7 0 0 1 -8 -4.4 l2.8 -10 A8.5 8.5 0 0 1 15 16.5 Z" {edge}/>\n'
                   '  <path d="M14 21 h3 v3 h3 v3 h-3 v3 h-3 v-3 h-3 v-3 h3 Z" fill="#ffffff" '
                   'fill-opacity="0.9"/>\n'
                   f'  <circle cx="36.5" cy="22.5" r="2" fill="{screen}" stroke="#ffffff" stroke-width="0.8"/>\n'
                   '  <circle cx="40.5" cy="26.5" r="2" fill="#e8b33f" stroke="#ffffff" stroke-width="0.8"/>\n'
                   '  <circle cx="32.5" cy="26.5" r="2" fill="#e2574c" stroke="#ffffff" stroke-width="0.8"/>\n'
                   '  <circle cx="36.5" cy="30.5" r="2" fill="#3fbb8b" stroke="#ffffff" stroke-width="0.8"/>\n')
    if shape == "dvd":
        return svg('  <defs>\n'
                   '    <linearGradient id="face" x1="0" y1="0" x2="1" y2="1">\n'
                   '      <stop offset="0" stop-color="#f4f6fa"/>\n'
                   '      <stop offset="0.5" stop-color="#c9d2de"/>\n'
                   '      <stop offset="1" stop-color="#eef1f6"/>\n'
                   '    </linearGradient>\n'
                   '  </defs>\n'
                   f'  <circle cx="26" cy="26" r="19.5" fill="url(#face)" stroke="{outline}" stroke-width="1"/>\n'
                   f'  <circle cx="26" cy="26" r="7" fill="{screen}" fill-opacity="0.35"/>\n'
                   f'  <circle cx="26" cy="26" r="2.6" fill="#ffffff" stroke="{outline}" stroke-width="0.8"/>\n'
                   f'  <rect x="13.5" y="30.5" width="25" height="10" rx="2" fill="{body}"/>\n'
                   f'  <text x="26" y="38.6" text-anchor="middle" {FONT} font-size="8.5" '
                   'fill="#ffffff">DVD</text>\n')
    raise ValueError(f"unknown device shape {shape}")


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "images",
                                                                  "profileIcons")
    os.makedirs(folder, exist_ok=True)
    for name, kind, label in ICONS:
        for state in ("nor", "on"):
            text = device_icon(label, state) if kind == "device" else format_icon(kind, label, state)
            write_if_changed(os.path.join(folder, f"{name}_{state}.svg"), text)


if __name__ == "__main__":
    main()
