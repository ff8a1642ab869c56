// tidedatagen: reads the table description of the game's static data and
// writes the record and list classes, the column tables, the queries and the
// linking steps. Fails (exit code 1) on any error in the description.
//
//   tidedatagen <description> <output directory> [--namespace NAME]
//               [--include-dir DIR]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Description.h"

int main(int argc, char** argv)
{
    std::string input, output;
    datagen::EmitOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--namespace" || arg == "--include-dir") && i + 1 < argc) {
            (arg == "--namespace" ? options.Namespace : options.IncludeDir) = argv[++i];
        } else if (input.empty()) {
            input = arg;
        } else if (output.empty()) {
            output = arg;
        } else {
            input.clear();
            break;
        }
    }
    if (input.empty() || output.empty()) {
        std::cerr << "usage: tidedatagen <description> <output directory> [--namespace NAME] [--include-dir DIR]\n";
        return 2;
    }

    std::ifstream file(input, std::ios::binary);
    if (!file) {
        std::cerr << input << ": cannot be read\n";
        return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();

    std::string name = input.substr(input.find_last_of('/') + 1);
    options.Source = name;
    datagen::Description description;
    std::vector<std::string> errors;
    if (datagen::ParseDescription(text.str(), input, description, errors))
        datagen::CheckDescription(description, datagen::ExpectedCounts(), errors);
    if (!errors.empty()) {
        for (const std::string& error : errors)
            std::cerr << error << "\n";
        return 1;
    }

    for (const datagen::GeneratedFile& generated : datagen::EmitDescription(description, options)) {
        std::string path = output + "/" + generated.Name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << generated.Text;
        out.close();
        if (!out) {
            std::cerr << path << ": cannot be written\n";
            return 1;
        }
    }
    return 0;
}
