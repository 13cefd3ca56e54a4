#!/usr/bin/env python3
"""Writes the source text of the shipped book, Tessavel, to data/tessavel.txt.

The book's own text cannot be shipped, so this builds an original stand-in: 237 sections of
devotional prose put together from the sentence patterns and words below. The output is the
same on every run (fixed seed, standard library only); after changing anything here, run the
script again and commit both files.

    python3 tools/generate_book.py [OUTPUT]

What the text is made to contain, so that reading, finding and queries have something to
work on:
  - sections "1" to "237" in order, beginning on printed pages 1 to 320 (the last section
    begins on page 320, so the book fills all of its pages); about 1,400 characters make a
    page. No section begins on pages 17 and 18, one begins on page 19. Some pages have
    several.
  - each paragraph is one line, so that the text reflows with the window: a section of one
    paragraph is one line, and the paragraphs of a longer section are separated by one line
    break, as in the printed book.
  - sections from one line of about 40 characters to several of 5,000-9,000 characters;
    sections 5 and 163 begin with two blanks.
  - apostrophes, straight and curly quotation marks, em dashes, and the accented letters
    É é à ü ñ ç Ö (in the names of people and places of the stories).
  - the themes unity, love, justice, prayer, grace, mercy, patience, service, detachment,
    light, knowledge, beauty, and the words splendor, glory, will, power, speech, honour,
    sovereignty, dominion, loftiness.
  - "zephyrine" occurs exactly once in the whole book (section 88).
  - "lanternlight" occurs in exactly three sections (31, 122 and 204), once in each.
"""

import os
import random
import sys

SEED = 7321
SECTION_COUNT = 237
CHARS_PER_PAGE = 1400
LAST_PAGE = 320
# The page on which the last section should begin; the lengths are fitted to it.
LAST_SECTION_PAGE = 320

ONCE_WORD = "zephyrine"
THREE_SECTION_WORD = "lanternlight"

# ---------------------------------------------------------------------------------------------
# Words

THEMES = ["unity", "love", "justice", "prayer", "grace", "mercy", "patience", "service",
          "detachment", "light", "knowledge", "beauty"]
VIRTUES = THEMES * 2 + [
    "humility", "kindness", "truthfulness", "courage", "trust", "gentleness", "forbearance",
    "gratitude", "constancy", "wisdom", "hope", "peace", "generosity", "purity", "contentment",
    "faith", "compassion", "steadfastness"]
GRANDEUR = ["splendor", "glory", "power", "sovereignty", "dominion", "loftiness", "majesty",
            "honour", "radiance", "might", "bounty", "greatness"]
FACULTIES = ["heart", "soul", "mind", "spirit", "inner eye", "conscience", "will", "speech",
             "understanding", "memory"]
PERSONS = ["the seeker", "the traveller", "the faithful servant", "the wayfarer",
           "the true friend", "the lover of truth", "the patient soul", "the steadfast believer",
           "the pilgrim", "the gardener of the heart", "the humble worker", "the one who prays",
           "the watchman"]
OWNERS = ["soul's", "heart's", "seeker's", "world's", "traveller's", "servant's", "friend's",
          "child's", "believer's", "pilgrim's"]
IMAGES = ["a lamp", "the morning star", "a walled garden", "a river", "a polished mirror",
          "the dawn", "a seed", "the mountain", "a spring of clear water", "the sea", "a candle",
          "a young tree", "the orchard", "the open sky", "a pearl", "the harvest",
          "a bird at first light", "the wind", "a deep well", "the ploughed field",
          "a steady flame", "the rain", "the moon", "a bell", "a loom", "a bridge", "a road",
          "a house with open doors", "a small boat"]
GROWING = ["grass", "wheat", "blossom", "moss", "ivy", "barley", "clover", "the young vine"]
OBSTACLES = ["doubt", "envy", "fear", "pride", "restlessness", "the noise of the world",
             "sorrow", "anger", "heedlessness", "vanity", "idle talk", "suspicion", "greed",
             "despair", "weariness"]
WORLDLY = ["wealth", "rank", "applause", "the size of one's house", "titles",
           "the praise of crowds", "fine clothing", "the length of one's name in the records"]
FLEETING = ["a shadow at noon", "smoke in the wind", "footprints in wet sand",
            "frost under the morning sun", "a wave on the shore", "a candle in a draught",
            "the colour of an evening cloud"]
DEEDS = ["a kind word", "a shared loaf", "an hour given to the sick", "a debt forgiven",
         "a promise kept", "a quarrel mended", "a lamp left burning for a late traveller",
         "a letter written to the lonely", "a silence kept when anger wished to speak"]
TIMES = ["at dawn", "in the stillness of the night", "at midday", "in the evening",
         "in the long winter", "at the turning of the year", "in the hour before sleep",
         "in the heat of the day"]
TREASURES = ["treasure", "spring", "garden", "song", "lamp"]

PLACES = ["Éstavar", "Ötrin", "Lüneval", "Cañora", "Vallorey", "Hesk", "Morrowby",
          "Tull Harrow", "Brindlemere", "Caraveth"]
PEOPLE = [("Aurélie", "she"), ("Marçelin", "he"), ("Tavin", "he"), ("Brisa", "she"),
          ("Oderan", "he"), ("Ilsabet", "she"), ("Corvel", "he"), ("Nimra", "she"),
          ("Jesper", "he"), ("Ysolde", "she")]
TRADES = ["weaver", "baker", "ferryman", "shepherd", "potter", "schoolteacher", "miller",
          "lamp-maker", "carpenter", "beekeeper"]
HABITS = ["rise before the birds and sit in silence", "sweep the steps of the meeting house",
          "carry water to the old people of the lane", "leave bread on the sill for whoever passed",
          "sing quietly over the work of the day", "mend the nets of those who had no time"]
NEEDS = ["a cup of water", "a place by the fire", "bread for the road", "a warm coat",
         "news of a lost brother", "a night's shelter"]
WHENS = ["winter evening", "morning in spring", "stormy night", "market day",
         "afternoon in the harvest"]

# Sentences used once each, in an order the seed decides.
SAYINGS = [
    "Speech that is gentle is a garden; speech that is harsh is a fire in dry grass.",
    "If the heart is clouded, wait with patience; the sky does not clear by being scolded.",
    "Unity is not sameness: the notes of a chord differ, yet together they make one sound.",
    "Justice gives each their due; mercy gives more than is due; love gives itself.",
    "Light does not argue with the darkness; it simply arrives.",
    "The one who gathers knowledge and never shares it is like a well that has been sealed.",
    "In love there is a sovereignty that asks for no crown, and a dominion that asks for no land.",
    "Prayer is the breath of the soul; without it even the strongest heart grows faint.",
    "Grace is never earned, only received\u2014and received most fully by the open hand.",
    "Piety that is only a façade cracks at the first hard frost.",
    "Detachment is not coldness; it is the open hand that holds everything lightly.",
    "The heart\u2019s true wealth is counted in what it has given away.",
    "Service is love with its sleeves rolled up.",
    "Beauty that is loved for its own sake leads the soul beyond itself.",
    "Knowledge without humility is a lamp carried by a blind man: it lights the road for "
    "everyone but him.",
    "Mercy is the rain that falls on the just field and the unjust field alike.",
    "Patience is the slow river that in the end carves the canyon.",
    "There is a glory that shouts from the rooftops, and a glory that mends a child's shoe; "
    "the second is the greater.",
    "Power that does not serve becomes a chain, first for others and then for itself.",
    "The soul's loftiness is shown not by how far it looks down, but by how far it bends down.",
    "Honour is a garment that only fits those who do not grasp at it.",
    "Let your speech be few words and many kindnesses.",
    "A will that is bent toward the good is stronger than a will that is merely strong.",
    "Every splendor of the world is borrowed light.",
    "Unity begins in the smallest room of the house, around the one table.",
]

SHORT_LINES = [
    "Patience is love that has learned to wait.",
    "Be a lamp in the house of the weary.",
    "Where unity dwells, no door is locked.",
    "Serve gladly, and the day will be light.",
    "Speak little, listen long, love always.",
    "Knowledge is the dawn; wisdom is the day.",
    "Detachment is the open hand of the soul.",
    "Grace falls on every field alike.",
    "Pray at dawn, and carry the dawn with you.",
    "Kindness is never wasted, even on stone.",
    "Mercy first; judgement, if ever, last.",
    "Justice is the lamp that love carries.",
]

# Sentences that must stand in particular sections (section number: sentences).
PLACED = {
    12: ["Travellers who came to Éstavar in those years spoke of a weaver named Aurélie, "
         "whose door was never barred."],
    31: ["Read these words slowly, as travellers once read their letters by lanternlight, "
         "one line at a time."],
    57: ["\u201cVoilà,\u201d said Marçelin, setting the last loaf on the table, \u201cnow the "
         "house is full.\u201d"],
    88: ["The wind that morning was zephyrine, so soft that the barley hardly stirred, and the "
         "whole valley seemed to be listening."],
    122: ["The old watchman kept his vigil by lanternlight, and he said the small flame taught "
          "him more of patience than any book."],
    140: ["In Ötrin they say the river remembers every kindness done on its banks."],
    199: ["The pilgrims from Lüneval and Cañora met at the crossroads and shared what they "
          "had\u2014a little bread, a little salt, and a great deal of laughter."],
    204: ["Even a path walked by lanternlight reaches home, if the walker does not turn aside."],
}

SINGLE_LINE_SECTIONS = {3, 9, 26, 44, 60, 61, 62, 63, 101, 137, 176, 230}
VERY_LONG_SECTIONS = {40: 5400, 97: 6900, 151: 7800, 212: 8400}
LEADING_BLANK_SECTIONS = {5, 163}
# No section may begin on these pages, and one must begin on the page after them.
EMPTY_PAGES = (17, 18)


def cap(text):
    return text[:1].upper() + text[1:]


class Writer:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.sayings = list(SAYINGS)
        self.rng.shuffle(self.sayings)
        self.short_lines = list(SHORT_LINES)
        self.rng.shuffle(self.short_lines)
        self.recent = []

    def pattern(self, patterns):
        """A pattern not among the last few used, so that neighbouring sentences differ."""
        while True:
            chosen = self.rng.choice(patterns)
            if chosen not in self.recent:
                break
        self.recent = (self.recent + [chosen])[-(len(patterns) // 3):]
        return chosen

    def pick(self, words):
        return self.rng.choice(words)

    def distinct(self, words, count):
        chosen = []
        while len(chosen) < count:
            word = self.rng.choice(words)
            if word not in chosen:
                chosen.append(word)
        return chosen

    def fields(self):
        v, v2, v3 = self.distinct(VIRTUES, 3)
        a, a2 = self.distinct(GRANDEUR, 2)
        f, f2 = self.distinct(FACULTIES, 2)
        t, t2 = self.distinct(TIMES, 2)
        return {
            "v": v, "v2": v2, "v3": v3, "V": cap(v), "a": a, "a2": a2, "f": f, "f2": f2,
            "p": self.pick(PERSONS), "P": cap(self.pick(PERSONS)), "own": self.pick(OWNERS),
            "img": self.pick(IMAGES), "Img": cap(self.pick(IMAGES)), "grow": self.pick(GROWING),
            "obs": self.pick(OBSTACLES), "worldly": self.pick(WORLDLY),
            "fleeting": self.pick(FLEETING), "Deed": cap(self.pick(DEEDS)), "time": t,
            "time2": t2, "Time": cap(t), "treasure": self.pick(TREASURES),
            "place": self.pick(PLACES),
        }

    def maxim(self):
        patterns = [
            "{V} is the lamp of the {f}.",
            "Where {v} dwells, {v2} is never far away.",
            "No one is poor who keeps {v}.",
            "Give {v}, and you will be given {v2}.",
            "The road of {v} is long, but it is never lonely.",
            "A {f} that serves is a {f} that sees.",
            "First {v}, then {v2}; the rest will follow.",
        ]
        return self.pick(patterns).format(**self.fields())

    def sentence(self):
        if self.sayings and self.rng.random() < 0.035:
            return self.sayings.pop()
        patterns = [
            "{P} who walks in {v} will find that {v2} grows in the {f} like {grow} in spring.",
            "Let your {f} be {img} for {v}, and let your deeds lend it {a}.",
            "{Img} does not ask to be praised; it gives what it has and is content. So it is "
            "with {v}.",
            "There is no {a} higher than {v} offered in secret.",
            "When {obs} gathers about the {f}, turn toward {v}, and the way grows clear again.",
            "The {f} is a vessel: whatever it holds of {v} it pours out as {v2}.",
            "{V} is the door, {v2} the threshold, and {v3} the room beyond.",
            "Do not measure the soul's worth by {worldly}; measure it by its {v}.",
            "Those who serve without asking reward discover the {a} that lies hidden in {v}.",
            "In the hour of prayer the {f} is washed as {img} is washed by the rain.",
            "The world's {a} passes like {fleeting}; the {a2} of {v} endures.",
            "As {img} turns toward the sun, so the {own} {f} turns toward {v}.",
            "Each day offers a small field in which to plant {v}, and each night a quiet hour "
            "to tend it.",
            "What is {v}, if not {v2} that has learned {v3}?",
            "{Deed} weighs more in the balance than a thousand fine intentions.",
            "Know that {v} is not won in a day; it ripens slowly, {time}, like fruit on a high "
            "branch.",
            "{V}\u2014and {v} alone\u2014can bring the scattered {f} back to itself.",
            "The {own} {a} is not in {worldly} but in {v} quietly kept.",
            "An old teacher used to say to her pupils, \u201c{maxim}\u201d",
            "The children of {place} still sing a verse whose last line runs: \"{maxim}\"",
            "What the elders called \u2018the {v} of the {f}\u2019 is nothing other than {v2} "
            "practised every day.",
            "Seek {v} {time}, and you will not lack {v2} when the road grows steep.",
            "{P} learns that {obs} cannot live long where {v} is welcome.",
            "Beauty in the face fades; beauty in the {f} grows brighter with the years.",
            "{V} without {v2} is a lamp without oil, and {v2} without {v} is oil without a lamp.",
            "Every soul carries a hidden {treasure}, and {v} is the key that opens it.",
            "{Time}, remember {v}; {time2}, remember {v2}.",
            "Do not boast of your {a}; the stars have more, and they are silent.",
            "The {f} that is detached from {worldly} is free to love the whole world.",
            "{V} is the {a} of the humble and the hidden {a2} of the poor.",
            "To serve the least of one's neighbours is to stand in the presence of true {a}.",
            "Let the will bend toward {v} as {grow} bends toward the light.",
            "No power on earth can take from the faithful what {v} has given them.",
            "{P} who would speak of {v} must first be silent before it.",
            "How often we ask for {a}, when what we need is {v}!",
            "The loftiness of a mountain is measured from the valley; the loftiness of a soul, "
            "from its {v}.",
            "Honour the {v} in every face you meet, for it answers to the {v} in your own.",
            "{Img} is a letter written in the language of {v}, and the patient {f} learns to "
            "read it.",
            "Give {v} before it is asked for, and {v2} will walk beside you like a friend.",
            "The splendor of the morning is given to all alike; so is {v}, to all who open the "
            "shutters.",
            "Let {v} be your garment {time} and your pillow at night.",
            "{P} does not hurry, for {v} keeps its own hours.",
            "Think of {img}: it is nothing in itself, yet through it {v} becomes visible.",
            "The {own} {f} was made for {v} as the eye was made for light.",
            "If you would know the {a} of {v}, look at what it does for the weakest.",
            "Out of {obs} no lasting thing is built; out of {v} even a hut becomes a palace.",
        ]
        fields = self.fields()
        fields["maxim"] = self.maxim()
        return self.pattern(patterns).format(**fields)

    def prayer_sentence(self):
        patterns = [
            "Beloved, make my {f} {img} for your {v}.",
            "Teach me {v} when {obs} is near, and {v2} when I have forgotten it.",
            "Let my speech be {v} and my silence {v2}.",
            "Grant me the grace to see your {a} in the faces of the poor.",
            "I ask not for {worldly}, but for {v}.",
            "Be the light of my {f} {time}, and its rest {time2}.",
            "Where I have been hard, soften me with {v}; where I have been weak, steady me "
            "with {v2}.",
            "Gather my scattered thoughts into the unity of your {v}.",
            "Let me serve without counting the cost, and love without keeping accounts.",
            "You whose {a} fills the heavens, do not pass by the small door of my {f}.",
        ]
        return self.pattern(patterns).format(**self.fields())

    def story(self):
        name, pron = self.pick(PEOPLE)
        poss = "her" if pron == "she" else "his"
        f = self.fields()
        f.update(name=name, pron=pron, Pron=cap(pron), poss=poss, trade=self.pick(TRADES),
                 habit=self.pick(HABITS), need=self.pick(NEEDS), when=self.pick(WHENS),
                 maxim=self.maxim())
        lines = [
            "In {place} there once lived a {trade} named {name}.",
            "Every day {pron} would {habit}.",
            "One {when} a stranger came to {poss} door and asked for {need}.",
            "{name} gave it gladly, though it was nearly all {pron} had.",
            "Later the neighbours asked why, and {name} answered, \u201c{maxim}\u201d",
            "{Pron} did not think of it again; but the stranger did.",
            "Years afterward the people of {place} still spoke of {poss} {v}.",
        ]
        return [line.format(**f) for line in lines]


def build_text(writer, number, target, kind, placed):
    """The text of one section as paragraphs, one line each, and its length in characters."""
    rng = writer.rng
    if kind == "line":
        paragraphs = [[writer.short_lines.pop()]]
    else:
        one_paragraph = kind == "short" or rng.random() < 0.3
        sentence = writer.prayer_sentence if kind == "prayer" else writer.sentence
        paragraphs = []
        current = writer.story() if kind == "story" else []
        wanted = rng.randint(3, 8)
        extras = list(placed)

        def length():
            parts = paragraphs + [current]
            return sum(len(" ".join(p)) + 2 for p in parts)

        while length() < target or extras:
            if extras and (rng.random() < 0.4 or length() >= target):
                current.append(extras.pop())
            else:
                current.append(sentence())
            if not one_paragraph and len(current) >= wanted:
                paragraphs.append(current)
                current = []
                wanted = rng.randint(3, 8)
        if current:
            paragraphs.append(current)

    lines = [" ".join(paragraph) for paragraph in paragraphs]
    if number in LEADING_BLANK_SECTIONS:
        lines[0] = "  " + lines[0]
    return lines, len("\n".join(lines))


def page_of(offset):
    return 1 + offset // CHARS_PER_PAGE


def plan(rng):
    """What kind of section each one is and how long it should be, before any text."""
    kinds = []
    for number in range(1, SECTION_COUNT + 1):
        roll = rng.random()
        if number in SINGLE_LINE_SECTIONS:
            kinds.append(("line", 0, False))
        elif number in VERY_LONG_SECTIONS:
            kinds.append(("story", VERY_LONG_SECTIONS[number], False))
        elif roll < 0.08:
            kinds.append(("short", rng.randint(120, 420), False))
        elif roll < 0.22:
            kinds.append(("prayer", rng.randint(400, 1600), True))
        elif roll < 0.40:
            kinds.append(("story", rng.randint(1600, 3800), True))
        elif roll < 0.80:
            kinds.append(("meditation", rng.randint(500, 1900), True))
        else:
            kinds.append(("meditation", rng.randint(1900, 4600), True))
    return kinds


def generate():
    writer = Writer(SEED)
    kinds = plan(random.Random(SEED + 1))
    # Where the last section should begin: the middle of this page.
    goal = (LAST_SECTION_PAGE - 1) * CHARS_PER_PAGE + CHARS_PER_PAGE // 2
    sections = []
    offset = 0
    gap_made = False
    for index, (kind, target, scalable) in enumerate(kinds):
        number = index + 1
        # The lengths still to come are stretched or shrunk so that the sections end up where
        # the page plan wants them, whatever the sentences so far have added up to.
        if scalable and number < SECTION_COUNT:
            rest = kinds[index:-1]
            fixed = sum(t for _, t, s in rest if not s)
            flexible = sum(t for _, t, s in rest if s)
            factor = max(0.5, (goal - offset - fixed) / flexible)
            target = int(target * factor)

        # The first section that would reach the empty pages runs on over them instead.
        margin = 400
        if not gap_made and kind != "line" and \
                page_of(offset + target + margin) >= EMPTY_PAGES[0] - 1:
            target = EMPTY_PAGES[-1] * CHARS_PER_PAGE + 300 - offset
            kind = "story" if kind == "story" else "meditation"
            gap_made = True

        lines, length = build_text(writer, number, target, kind, PLACED.get(number, []))
        sections.append((str(number), page_of(offset), lines))
        offset += length
    return sections


def check(sections):
    """Fails loudly if the text lacks what the program's tests and users rely on."""
    assert [s[0] for s in sections] == [str(n) for n in range(1, SECTION_COUNT + 1)]
    pages = [s[1] for s in sections]
    assert pages == sorted(pages) and pages[0] == 1 and pages[-1] == LAST_PAGE, pages[-1]
    for page in EMPTY_PAGES:
        assert page not in pages, page
    assert EMPTY_PAGES[-1] + 1 in pages
    assert max(pages.count(p) for p in set(pages)) >= 3
    bodies = ["\n".join(s[2]) for s in sections]
    lengths = [len("\r\n".join(s[2])) for s in sections]  # as the book will hold them
    assert min(lengths) <= 45 and sum(5000 <= n <= 9000 for n in lengths) >= 3
    assert max(lengths) <= 9000
    total = sum(lengths)
    assert 350_000 <= total <= 550_000, total
    whole = "\n".join(bodies)
    lower = whole.lower()
    assert lower.count(ONCE_WORD) == 1
    holders = [s[0] for s, b in zip(sections, bodies) if THREE_SECTION_WORD in b.lower()]
    assert holders == ["31", "122", "204"], holders
    assert lower.count(THREE_SECTION_WORD) == 3
    for word in THEMES + ["splendor", "glory", "will", "power", "speech", "honour",
                          "sovereignty", "dominion", "loftiness"]:
        assert word in lower, word
    for ch in "ÉéàüñçÖ\u2014\u201c\u201d\u2018\u2019\"'":
        assert ch in whole, ch
    for s in sections:
        assert s[2] and s[2][-1].strip()
        assert not any(line.startswith("@@") for line in s[2])
    for number in LEADING_BLANK_SECTIONS:
        assert sections[number - 1][2][0].startswith("  ") and \
            not sections[number - 1][2][0].startswith("   ")


def render(sections):
    out = [
        "# Tessavel: the source text of the shipped book, an original stand-in text.",
        "# Written by tools/generate_book.py; change and rerun the generator rather than",
        "# editing this file.",
        "",
    ]
    for number, page, lines in sections:
        out.append("@@ section %s page %d" % (number, page))
        out.extend(lines)
        out.append("")
    return "\n".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, os.pardir, "data",
                                                               "tessavel.txt")
    sections = generate()
    check(sections)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(render(sections))


if __name__ == "__main__":
    main()
