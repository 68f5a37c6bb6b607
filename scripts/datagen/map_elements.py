"""Elements of a map file as lines of XML, their attribute values given as numbers or text."""
import maplist


def attributes(pairs):
    """' a="1" b="x"' from (name, value) pairs, the values escaped."""
    return maplist.attribute_text([(name, str(value)) for name, value in pairs])


def element(name, pairs):
    """An element without children, on one line."""
    return '<%s%s />' % (name, attributes(pairs))


def element_lines(name, pairs, children=()):
    """An element as lines, each child (itself a list of lines) indented below it."""
    if not children:
        return [element(name, pairs)]
    lines = ['<%s%s>' % (name, attributes(pairs))]
    for child in children:
        lines += ['    ' + line for line in child]
    return lines + ['</%s>' % name]
