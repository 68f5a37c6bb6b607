#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Entity;
class Map;
class Quenvik;
class TiXmlDocument;
class TiXmlElement;

// Reads a map file (root "Map" with the sections "Quenviks", "Entities",
// "Images" and "CameraConstraints") into its Map: every element of a section
// becomes a creature or a level object; afterwards the level bounds are taken
// from the objects. Names no rule knows build nothing; a decoration whose
// kind has no skeleton is skipped with a line on standard error.
class MapLoader {
public:
    // Fills the given level, which owns the loader.
    explicit MapLoader(Map& map);

    // Clears the level (counting a level start), reads the file through the
    // data folder and builds it. A file that cannot be read or parsed leaves
    // the level empty, with a line on standard error naming the file, and
    // fileError saying why.
    void loadFile(const std::string& path);
    // Reads the sections in document order, then the post-pass when the level has objects.
    void loadDocument(const TiXmlDocument& document);
    // Builds the element and its following siblings (as images when images is set).
    void loadSection(const TiXmlElement* first, bool images);
    // The level bounds from the level objects' shapes, grown by 1024 on every side.
    void finishLoading();
    // A leader gets an EntityConstraint in the level's constraints, kept as its
    // leaderConstraint; other creatures nothing.
    void addLeaderConstraint(Quenvik* creature);
    // Deletes the level's constraints, creatures and objects, counts one level start and zeroes the score.
    void clear();
    // Rebuilds the level objects from the file; the creatures stay.
    void reloadObjects(const std::string& path);

    // The object built from one element, already in its list of the level;
    // null when the element builds nothing or is skipped.
    Entity* createEntity(const TiXmlElement& element);
    // One decoration of the "Images" section.
    void loadImage(const TiXmlElement& element);

    // Why the last file read built nothing: it names the file and the fault;
    // empty after a file that parsed.
    std::string fileError;

private:
    // Parses the file into document; false (with a line naming the file, and
    // fileError set) when it does not parse.
    bool parseFile(const std::string& path, TiXmlDocument& document);
    // Reads every section but "Quenviks" when objectsOnly is set.
    void loadSections(const TiXmlDocument& document, bool objectsOnly);
    Entity* createQuenvik(const TiXmlElement& element);
    Entity* createBox(const TiXmlElement& element);
    Entity* createAreaConstraint(const TiXmlElement& element);
    Entity* createHome(const TiXmlElement& element);
    Entity* createBombDoor(const TiXmlElement& element);
    Entity* createKeyOrLock(const TiXmlElement& element, bool lock);
    Entity* createBomb(const TiXmlElement& element);
    Entity* createSpawner(const TiXmlElement& element);
    Entity* createTrampoline(const TiXmlElement& element);
    Entity* createArea(const TiXmlElement& element, const std::string& name);
    Entity* createSwitch(const TiXmlElement& element);
    Entity* createDoor(const TiXmlElement& element);
    Entity* createMovingBox(const TiXmlElement& element);
    // Portals, converters, enemies, spikes, fire traps and pick-ups; null for other names.
    Entity* createHazard(const TiXmlElement& element, const std::string& name);
    Entity* createTrophy(const TiXmlElement& element);
    // A "DrawableImage" element: a decoration in the level's image lists, or nothing.
    void createDrawableImage(const TiXmlElement& element);
    // Whether the kind has a skeleton; else a line on standard error names the
    // element and the kind, which is skipped.
    bool drawable(const std::string& elementName, const std::string& kind) const;

    Map& map;
    std::string currentFile;
    // "Quenvik" elements of the document being read that found the level full.
    std::size_t creaturesLeftOut = 0;
};
