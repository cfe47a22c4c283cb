"""The main window's logos where its design puts them, read from the JSON that the build prints
from the design itself (tests/support/layout): names, places in the window's client area in
pixels, and the stream address or web player window of each.

As a command, for shell scripts:
  logo_layout.py FILE caption    the main window's caption
  logo_layout.py FILE streams    "picture|x y w h|mount" per stream logo (catalogue server mounts)
  logo_layout.py FILE web        "picture|x y w h|window" per web-only logo"""
import json
import sys
import urllib.parse
from dataclasses import dataclass


@dataclass
class Logo:
    name: str
    place: tuple  # x, y, width, height
    address: str = None  # the stream it plays
    window: str = None  # or the web player window it opens

    def centre(self):
        x, y, w, h = self.place
        return x + w // 2, y + h // 2


class Layout:
    def __init__(self, path):
        with open(path) as f:
            data = json.load(f)
        self.caption = data["caption"]
        self.logos = {
            l["name"]: Logo(l["name"], (l["x"], l["y"], l["width"], l["height"]),
                            l.get("address"), l.get("window"))
            for l in data["logos"]}

    def __getitem__(self, name):
        return self.logos[name]

    def streams(self):
        return [l for l in self.logos.values() if l.address]

    def web(self):
        return [l for l in self.logos.values() if l.window]


def catalogue_mount(address):
    """The Icecast mount that station_server/catalogue-server plays at a stream address: its
    path, except the banner's "/" on port 8600, which the server aliases to /tolvamira."""
    path = urllib.parse.urlsplit(address).path
    return "/tolvamira" if path == "/" else path


def main():
    layout = Layout(sys.argv[1])
    what = sys.argv[2]
    if what == "caption":
        print(layout.caption)
    for logo in layout.streams() if what == "streams" else layout.web() if what == "web" else []:
        target = catalogue_mount(logo.address) if logo.address else logo.window
        print(f"{logo.name}|{' '.join(map(str, logo.place))}|{target}")


if __name__ == "__main__":
    main()
