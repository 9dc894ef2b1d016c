#!/usr/bin/env python3
"""Writes the main window's pictures into this folder as SVG files.

Each button's glyph is drawn once here and coloured per state, so the normal, mouse-over and
pressed pictures of a button never drift apart: "_nor" in slate with blue accents, "_on" on a
light blue tile in brighter colours, "_down" on a darker tile, one pixel lower. The preview
placeholder reuses the shapes of ../Ostrelle.svg. Run it after changing a glyph; the SVG files are
kept in the repository.
"""

import math
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))

# One palette per state: ink (outlines, dark parts), accent (the blue part), paper (light fills),
# alert (red marks), badge (fill of the small round badges) and the tile behind the glyph.
STATES = {
    "nor": dict(ink="#4b5462", accent="#3f7fe8", paper="#ffffff", alert="#d9534f",
                tile=None, tile_line=None, shift=0),
    "on": dict(ink="#2b5cb0", accent="#4f8ff7", paper="#ffffff", alert="#e8605b",
               tile="#dbe8f7", tile_line="#8fb4de", shift=0),
    "down": dict(ink="#0f3c68", accent="#1d5fa0", paper="#eef3f9", alert="#b23e3a",
                 tile="#a9c0d8", tile_line="#6d8fb3", shift=1),
}


def svg(width, height, body, defs=""):
    defs_block = f"  <defs>\n{defs}  </defs>\n" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{defs_block}{body}</svg>\n')


def vertical_gradient(name, top, bottom, top_opacity=1, bottom_opacity=1):
    def stop(offset, colour, opacity):
        fade = f' stop-opacity="{num(opacity)}"' if opacity != 1 else ""
        return f'      <stop offset="{offset}" stop-color="{colour}"{fade}/>\n'
    return (f'    <linearGradient id="{name}" x1="0" y1="0" x2="0" y2="1">\n'
            + stop(0, top, top_opacity) + stop(1, bottom, bottom_opacity) + '    </linearGradient>\n')


def write(name, text):
    with open(os.path.join(HERE, name + ".svg"), "w", encoding="utf-8") as out:
        out.write(text)


def num(value):
    return f"{value:.2f}".rstrip("0").rstrip(".")


def polar(cx, cy, radius, degrees):
    angle = math.radians(degrees)
    return cx + radius * math.cos(angle), cy + radius * math.sin(angle)


def arc_arrow(cx, cy, radius, start, end, head, colour, width):
    """An arc from angle start to angle end (degrees, clockwise on screen) ending in an arrowhead."""
    x0, y0 = polar(cx, cy, radius, start)
    x1, y1 = polar(cx, cy, radius, end)
    large = 1 if (end - start) % 360 > 180 else 0
    # The head points along the tangent at the end of the arc.
    tangent = math.radians(end + 90)
    tx, ty = math.cos(tangent), math.sin(tangent)
    nx, ny = math.cos(math.radians(end)), math.sin(math.radians(end))
    tip = (x1 + tx * head, y1 + ty * head)
    left = (x1 + nx * head * 0.9, y1 + ny * head * 0.9)
    right = (x1 - nx * head * 0.9, y1 - ny * head * 0.9)
    return (f'  <path d="M{num(x0)} {num(y0)} A{num(radius)} {num(radius)} 0 {large} 1 '
            f'{num(x1)} {num(y1)}" fill="none" stroke="{colour}" stroke-width="{num(width)}" '
            f'stroke-linecap="round"/>\n'
            f'  <path d="M{num(left[0])} {num(left[1])} L{num(tip[0])} {num(tip[1])} '
            f'L{num(right[0])} {num(right[1])} Z" fill="{colour}" stroke="{colour}" '
            f'stroke-width="1" stroke-linejoin="round"/>\n')


def plus_badge(cx, cy, c):
    return (f'  <circle cx="{cx}" cy="{cy}" r="7" fill="{c["accent"]}" stroke="{c["paper"]}" '
            f'stroke-width="2"/>\n'
            f'  <path d="M{cx} {cy - 4} V{cy + 4} M{cx - 4} {cy} H{cx + 4}" stroke="#ffffff" '
            f'stroke-width="2.2" stroke-linecap="round"/>\n')


# Toolbar glyphs, 48 x 48, drawn inside 6..42 so the tile keeps a margin around them.

def load_video_clip(c):
    holes = "".join(f'<rect x="{x}" y="{y}" width="4" height="4" rx="1"/>'
                    for x in (9, 35) for y in (14, 22, 30))
    return (f'  <rect x="6.5" y="10.5" width="35" height="28" rx="4" fill="{c["ink"]}"/>\n'
            f'  <g fill="{c["paper"]}" fill-opacity="0.85">{holes}</g>\n'
            f'  <rect x="15.5" y="13.5" width="17" height="22" rx="2" fill="{c["accent"]}"/>\n'
            f'  <path d="M21 19.5 L28 24.5 L21 29.5 Z" fill="#ffffff"/>\n'
            + plus_badge(36, 35, c))


def load_photo_folder(c):
    return (f'  <path d="M6.5 14 Q6.5 11 9.5 11 H18 L21.5 14.5 H38.5 Q41.5 14.5 41.5 17.5 V36 '
            f'Q41.5 39 38.5 39 H9.5 Q6.5 39 6.5 36 Z" fill="{c["ink"]}"/>\n'
            f'  <rect x="12" y="18" width="24" height="17" rx="1.5" fill="{c["paper"]}"/>\n'
            f'  <rect x="14" y="20" width="20" height="13" fill="{c["accent"]}" fill-opacity="0.3"/>\n'
            f'  <circle cx="29.5" cy="24" r="2.2" fill="{c["accent"]}"/>\n'
            f'  <path d="M14 33 L20.5 25.5 L25 30 L27.5 27.5 L34 33 Z" fill="{c["accent"]}"/>\n'
            + plus_badge(36, 35, c))


def disc(cx, cy, radius, c, stroke_width):
    return (f'  <circle cx="{cx}" cy="{cy}" r="{radius}" fill="{c["paper"]}" stroke="{c["ink"]}" '
            f'stroke-width="{stroke_width}"/>\n'
            f'  <circle cx="{cx}" cy="{cy}" r="{num(radius * 0.68)}" fill="none" '
            f'stroke="{c["accent"]}" stroke-opacity="0.45" stroke-width="{num(radius * 0.35)}"/>\n'
            f'  <circle cx="{cx}" cy="{cy}" r="{num(radius * 0.3)}" fill="{c["ink"]}"/>\n'
            f'  <circle cx="{cx}" cy="{cy}" r="{num(radius * 0.12)}" fill="{c["paper"]}"/>\n')


def load_dvd(c):
    return disc(23, 23, 16, c, 2.2) + plus_badge(36, 35, c)


def you_tube_download(c):
    return (f'  <path d="M14 34 Q6 34 6 26.5 Q6 19.5 13.5 19 Q15.5 10 24.5 10 Q33.5 10 35.5 18.5 '
            f'Q42.5 19.5 42.5 26.5 Q42.5 34 35 34 Z" fill="{c["ink"]}"/>\n'
            f'  <path d="M24.25 17 V31" stroke="{c["paper"]}" stroke-width="3.2" '
            f'stroke-linecap="round"/>\n'
            f'  <path d="M18.5 26 L24.25 32 L30 26" fill="none" stroke="{c["paper"]}" '
            f'stroke-width="3.2" stroke-linecap="round" stroke-linejoin="round"/>\n'
            f'  <rect x="13" y="37.5" width="22.5" height="3" rx="1.5" fill="{c["accent"]}"/>\n')


def camera(c):
    return (f'  <rect x="5.5" y="12" width="27" height="24" rx="4.5" fill="{c["ink"]}"/>\n'
            f'  <path d="M34 21 L42.5 15.5 V32.5 L34 27 Z" fill="{c["ink"]}" '
            f'stroke="{c["ink"]}" stroke-width="1.5" stroke-linejoin="round"/>\n'
            f'  <circle cx="19" cy="24" r="8" fill="{c["paper"]}"/>\n'
            f'  <circle cx="19" cy="24" r="5" fill="{c["accent"]}"/>\n'
            f'  <circle cx="17.2" cy="22.2" r="1.5" fill="#ffffff"/>\n'
            f'  <circle cx="28.5" cy="16" r="1.7" fill="{c["alert"]}"/>\n')


def record_desktop(c):
    return (f'  <rect x="6.5" y="9.5" width="35" height="24" rx="3" fill="{c["ink"]}"/>\n'
            f'  <rect x="9.5" y="12.5" width="29" height="18" rx="1" fill="{c["accent"]}" '
            f'fill-opacity="0.35"/>\n'
            f'  <path d="M20 33.5 L19 38.5 H29 L28 33.5 Z" fill="{c["ink"]}"/>\n'
            f'  <rect x="15" y="38" width="18" height="2.5" rx="1.25" fill="{c["ink"]}"/>\n'
            f'  <circle cx="24" cy="21.5" r="6" fill="{c["paper"]}"/>\n'
            f'  <circle cx="24" cy="21.5" r="4" fill="{c["alert"]}"/>\n')


def gear_path(cx, cy, outer, inner, teeth):
    points = []
    step = 360 / teeth
    for i in range(teeth):
        base = i * step - 90
        for angle, radius in ((base - step * 0.28, inner), (base - step * 0.16, outer),
                              (base + step * 0.16, outer), (base + step * 0.28, inner)):
            points.append(polar(cx, cy, radius, angle))
    return "M" + " L".join(f"{num(x)} {num(y)}" for x, y in points) + " Z"


def setting(c):
    return (f'  <path d="{gear_path(24, 24, 17, 13, 8)}" fill="{c["ink"]}" '
            f'stroke="{c["ink"]}" stroke-width="1.5" stroke-linejoin="round"/>\n'
            f'  <circle cx="24" cy="24" r="7.5" fill="{c["paper"]}"/>\n'
            f'  <circle cx="24" cy="24" r="4" fill="{c["accent"]}"/>\n')


def check_new_version(c):
    return (arc_arrow(24, 24, 15, -60, 235, 5, c["ink"], 3.2) +
            f'  <circle cx="24" cy="24" r="9.5" fill="{c["accent"]}"/>\n'
            f'  <path d="M19.5 24.5 L23 28 L29 20.5" fill="none" stroke="#ffffff" '
            f'stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/>\n')


def main_contact(c):
    return (f'  <rect x="6.5" y="12.5" width="35" height="24" rx="3" fill="{c["paper"]}" '
            f'stroke="{c["ink"]}" stroke-width="2.4"/>\n'
            f'  <path d="M8 14.5 L24 27 L40 14.5" fill="none" stroke="{c["ink"]}" stroke-width="2.4" '
            f'stroke-linejoin="round"/>\n'
            f'  <path d="M8.5 35 L19.5 24.5 M39.5 35 L28.5 24.5" fill="none" stroke="{c["ink"]}" '
            f'stroke-width="1.6" stroke-opacity="0.6"/>\n'
            f'  <circle cx="37" cy="13" r="5" fill="{c["accent"]}" stroke="{c["paper"]}" '
            f'stroke-width="2"/>\n')


def yt_clear_all(c):
    rows = "".join(f'<rect x="7" y="{y}" width="5" height="4" rx="1"/>' for y in (10, 19, 28))
    lines = "".join(f'<rect x="15" y="{y}" width="{w}" height="4" rx="1"/>'
                    for y, w in ((10, 24), (19, 20), (28, 12)))
    return (f'  <g fill="{c["ink"]}">{rows}{lines}</g>\n'
            f'  <circle cx="34" cy="34" r="8.5" fill="{c["alert"]}" stroke="{c["paper"]}" '
            f'stroke-width="2"/>\n'
            f'  <path d="M30.5 30.5 L37.5 37.5 M37.5 30.5 L30.5 37.5" stroke="#ffffff" '
            f'stroke-width="2.4" stroke-linecap="round"/>\n')


TOOLBAR = {
    "load_video_clip": load_video_clip,
    "load_photo_folder": load_photo_folder,
    "load_dvd": load_dvd,
    "you_tube_download": you_tube_download,
    "camera": camera,
    "record_desktop": record_desktop,
    "setting": setting,
    "check_new_version": check_new_version,
    "main_contact": main_contact,
    "yt_clear_all": yt_clear_all,
}


def with_state(size, glyph, c, radius):
    tile = ""
    if c["tile"]:
        tile = (f'  <rect x="1" y="1" width="{size - 2}" height="{size - 2}" rx="{radius}" '
                f'fill="{c["tile"]}" stroke="{c["tile_line"]}" stroke-width="1"/>\n')
    body = glyph(c)
    if c["shift"]:
        body = f'  <g transform="translate(0 {c["shift"]})">\n{body}  </g>\n'
    return tile + body


# DVD source menu items, 16 x 16, in the normal palette.

def menu_dvd_disc(c):
    return disc(8, 8, 6.5, c, 1.2)


def menu_dvd_path(c):
    return (f'  <path d="M1.5 4 Q1.5 2.5 3 2.5 H6 L7.5 4 H13 Q14.5 4 14.5 5.5 V12.5 Q14.5 14 13 14 '
            f'H3 Q1.5 14 1.5 12.5 Z" fill="{c["ink"]}"/>\n'
            f'  <circle cx="9.5" cy="9.5" r="3.6" fill="{c["paper"]}"/>\n'
            f'  <circle cx="9.5" cy="9.5" r="2.4" fill="{c["accent"]}" fill-opacity="0.6"/>\n'
            f'  <circle cx="9.5" cy="9.5" r="0.9" fill="{c["ink"]}"/>\n')


def menu_iso(c):
    return (f'  <path d="M3 1.5 H10 L13.5 5 V14.5 H3 Z" fill="{c["paper"]}" stroke="{c["ink"]}" '
            f'stroke-width="1.1" stroke-linejoin="round"/>\n'
            f'  <path d="M10 1.5 V5 H13.5" fill="none" stroke="{c["ink"]}" stroke-width="1.1" '
            f'stroke-linejoin="round"/>\n'
            f'  <circle cx="8.25" cy="9.75" r="3.5" fill="{c["accent"]}"/>\n'
            f'  <circle cx="8.25" cy="9.75" r="1" fill="{c["paper"]}"/>\n')


# Preview controls, 24 x 24: a round light button with a slate glyph; pressed, it darkens and the
# glyph turns blue.

PREVIEW_STATES = {
    "nor": dict(top="#ffffff", bottom="#e4e8ee", line="#aab3bf", glyph="#4b5462", shift=0),
    "on": dict(top="#ffffff", bottom="#d6e5f7", line="#6f9fd8", glyph="#2b5cb0", shift=0),
    "down": dict(top="#cfd9e6", bottom="#e8edf3", line="#6d8fb3", glyph="#1d5fa0", shift=0.5),
}

PREVIEW_GLYPHS = {
    "right_playback": '<path d="M9.5 7 L17.5 12 L9.5 17 Z" fill="{g}" stroke="{g}" '
                      'stroke-width="1" stroke-linejoin="round"/>',
    "right_stop": '<rect x="8" y="8" width="8" height="8" rx="1" fill="{g}"/>',
    "right_pause": '<rect x="8" y="7.5" width="3" height="9" rx="0.8" fill="{g}"/>'
                   '<rect x="13" y="7.5" width="3" height="9" rx="0.8" fill="{g}"/>',
    "right_continue": '<rect x="7.5" y="7.5" width="2.4" height="9" rx="0.8" fill="{g}"/>'
                      '<path d="M11.5 7.5 L17.5 12 L11.5 16.5 Z" fill="{g}" stroke="{g}" '
                      'stroke-width="1" stroke-linejoin="round"/>',
    "right_snapshot": '<path d="M6 9 Q6 8 7 8 H9 L10.2 6.5 H13.8 L15 8 H17 Q18 8 18 9 V16 '
                      'Q18 17 17 17 H7 Q6 17 6 16 Z" fill="{g}"/>'
                      '<circle cx="12" cy="12.3" r="3" fill="#ffffff"/>'
                      '<circle cx="12" cy="12.3" r="1.7" fill="{g}"/>',
    "right_open_video": '<path d="M5.5 8 Q5.5 7 6.5 7 H10 L11.3 8.5 H17.5 Q18.5 8.5 18.5 9.5 V10.5 '
                        'H9 L6.8 17 H6.5 Q5.5 17 5.5 16 Z" fill="{g}"/>'
                        '<path d="M9.6 11.5 H19.5 L17.2 17 H7.5 Z" fill="{g}" fill-opacity="0.7"/>',
}


def preview_button(name, state):
    p = PREVIEW_STATES[state]
    defs = vertical_gradient("face", p["top"], p["bottom"])
    glyph = PREVIEW_GLYPHS[name].format(g=p["glyph"])
    body = (f'  <circle cx="12" cy="12" r="11" fill="url(#face)" stroke="{p["line"]}" '
            f'stroke-width="1"/>\n'
            f'  <g transform="translate(0 {p["shift"]})">{glyph}</g>\n')
    return svg(24, 24, body, defs)


# The run button, 64 x 64: a round blue button with two arrows chasing each other.

RUN_STATES = {
    "nor": dict(top="#5b97f5", bottom="#2f65c2", line="#23509e", shine=0.35, shift=0),
    "on": dict(top="#7bb0ff", bottom="#3f7fe8", line="#2b5cb0", shine=0.45, shift=0),
    "down": dict(top="#2f65c2", bottom="#1d4f9c", line="#163d7a", shine=0.15, shift=1),
}


def run_button(state):
    p = RUN_STATES[state]
    defs = (vertical_gradient("face", p["top"], p["bottom"]) +
            vertical_gradient("shine", "#ffffff", "#ffffff", p["shine"], 0))
    arrows = (arc_arrow(32, 32 + p["shift"], 14, 200, 335, 5.5, "#ffffff", 4) +
              arc_arrow(32, 32 + p["shift"], 14, 20, 155, 5.5, "#ffffff", 4))
    body = (f'  <circle cx="32" cy="32" r="30" fill="url(#face)" stroke="{p["line"]}" '
            f'stroke-width="2"/>\n'
            f'  <ellipse cx="32" cy="18" rx="21" ry="12" fill="url(#shine)"/>\n' + arrows)
    return svg(64, 64, body, defs)


def logo_shapes():
    """The defs and shapes of the program's logo, ready to be placed with a transform."""
    with open(os.path.join(HERE, "..", "Ostrelle.svg"), encoding="utf-8") as source:
        text = source.read()
    inner = re.search(r"<svg[^>]*>(.*)</svg>", text, re.S).group(1)
    defs = re.search(r"<defs>(.*)</defs>", inner, re.S)
    shapes = re.sub(r"\s*<defs>.*</defs>", "", inner, flags=re.S)
    return (defs.group(1) if defs else ""), shapes


def our_company():
    logo_defs, logo = logo_shapes()
    defs = (vertical_gradient("backdrop", "#2b3038", "#17191d") +
            '    <radialGradient id="glow" cx="160" cy="88" r="110" gradientUnits="userSpaceOnUse">\n'
            '      <stop offset="0" stop-color="#3f7fe8" stop-opacity="0.28"/>\n'
            '      <stop offset="1" stop-color="#3f7fe8" stop-opacity="0"/>\n'
            '    </radialGradient>\n' + logo_defs)
    body = ('  <rect width="320" height="180" fill="url(#backdrop)"/>\n'
            '  <rect width="320" height="180" fill="url(#glow)"/>\n'
            f'  <g transform="translate(100 48)">{logo}</g>\n')
    return svg(320, 180, body, defs)


def toolbar_background():
    defs = vertical_gradient("strip", "#fbfcfd", "#e2e6ec")
    body = ('  <rect width="16" height="80" fill="url(#strip)"/>\n'
            '  <rect y="0" width="16" height="1" fill="#ffffff"/>\n'
            '  <rect y="79" width="16" height="1" fill="#bcc4cf"/>\n')
    return svg(16, 80, body, defs)


def preview_background():
    defs = vertical_gradient("well", "#1c1f24", "#121417")
    body = ('  <rect x="0.5" y="0.5" width="335" height="195" rx="6" fill="#d5dbe3" '
            'stroke="#aab3bf"/>\n'
            '  <rect x="8" y="8" width="320" height="180" fill="url(#well)"/>\n'
            '  <rect x="7.5" y="7.5" width="321" height="181" fill="none" stroke="#0c0d10"/>\n')
    return svg(336, 196, body, defs)


def main():
    for name, glyph in TOOLBAR.items():
        for state, colours in STATES.items():
            write(f"{name}_{state}", svg(48, 48, with_state(48, glyph, colours, 8)))
    for name, glyph in (("dvd_disc", menu_dvd_disc), ("dvd_path", menu_dvd_path), ("iso", menu_iso)):
        write(f"{name}_nor", svg(16, 16, glyph(STATES["nor"])))
    for name in ("right_playback", "right_stop", "right_pause", "right_continue"):
        write(name, preview_button(name, "nor"))
        write(f"{name}_down", preview_button(name, "down"))
    for name in ("right_snapshot", "right_open_video"):
        for state in PREVIEW_STATES:
            write(f"{name}_{state}", preview_button(name, state))
    for state in RUN_STATES:
        write(f"right_run_{state}", run_button(state))
    write("our_company", our_company())
    write("toolbar_background", toolbar_background())
    write("preview_background", preview_background())


if __name__ == "__main__":
    main()
