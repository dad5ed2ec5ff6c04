#pragma once

#include <benchmark/benchmark.h>
#include <initializer_list>
#include <pugixml.hpp>
#include <string>
#include <zip.h>

// The peer of a workbook read: the named parts inflated from the zip and parsed with pugixml,
// nothing more.
inline void InflateAndParse(const std::string& path, std::initializer_list<const char*> parts)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    for (const char* part : parts) {
        zip_stat_t stat;
        if (zip_stat(archive, part, 0, &stat) != 0)
            continue;
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen(archive, part, 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(bytes.data(), bytes.size()));
    }
    zip_close(archive);
}
