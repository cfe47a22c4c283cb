"""What the measures play and open. The program under test is built with its station host
pointing at the bench's own station server (bench/run-all), so the logos' addresses, read from
the main window's design, are where that server answers."""
import urllib.parse

TONE_A, TONE_B = 440, 660  # the tones of the two stream logos clicked
PAGE_WEB = "http://localhost/_players/prisa_radio/std_player_ar.php?callsign=LOS40_ARGENTINA"
PAGE_WEB1 = "http://localhost/radio.php?id=13"
TITLE_WEB = "Los 40 Principales Argentina"
TITLE_WEB1 = "Radio Mitre - AM 790"


class Stations:
    def __init__(self, layout):
        self.a = layout["Image2"]  # a stream logo, tone A
        self.b = layout["Image3"]  # another, tone B
        self.web = layout["Image4"]  # a web player's logo (PAGE_WEB)
        self.web1 = layout["Image13"]  # the other web player's (PAGE_WEB1)

    def mount(self, logo):
        return urllib.parse.urlsplit(logo.address).path
