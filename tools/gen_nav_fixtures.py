#!/usr/bin/env python3
"""Writes the octile grid maps and scenarios of tests/data/nav/.

Each map is a text grid ('.' open, '@' blocked) in the usual octile form
(a header of type, height and width, then "map" and the rows). Each
scenario file lists start and goal cells of its map with the cost of the
shortest path, found by Dijkstra's algorithm over eight directions: straight
steps cost 1, diagonal steps sqrt(2), and a diagonal step is allowed only
when both cells it passes beside are open (no corner cutting).

Run once; the outputs are committed:
    python3 tools/gen_nav_fixtures.py tests/data/nav
"""
import heapq
import math
import os
import random
import sys

SQRT2 = math.sqrt(2.0)
SCENARIOS_PER_MAP = 16


def random_map(rng, width, height, density):
    grid = [['.'] * width for _ in range(height)]
    cells = [(x, y) for y in range(height) for x in range(width)]
    for x, y in rng.sample(cells, int(len(cells) * density)):
        grid[y][x] = '@'
    return grid


def rooms_map(rng, width, height, room):
    grid = [['.'] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            if x % room == 0 or y % room == 0:
                grid[y][x] = '@'
    # A door of width two in most walls between neighbouring rooms.
    for ry in range(0, height, room):
        for rx in range(0, width, room):
            if rx + room < width and rng.random() < 0.85:
                d = ry + rng.randrange(1, room - 2)
                for y in (d, d + 1):
                    if y < height:
                        grid[y][rx + room] = '.'
            if ry + room < height and rng.random() < 0.85:
                d = rx + rng.randrange(1, room - 2)
                for x in (d, d + 1):
                    if x < width:
                        grid[ry + room][x] = '.'
    return grid


def maze_map(rng, cells_x, cells_y):
    width, height = 2 * cells_x + 1, 2 * cells_y + 1
    grid = [['@'] * width for _ in range(height)]
    seen = {(0, 0)}
    stack = [(0, 0)]
    grid[1][1] = '.'
    while stack:
        cx, cy = stack[-1]
        options = [(cx + dx, cy + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                   if 0 <= cx + dx < cells_x and 0 <= cy + dy < cells_y and (cx + dx, cy + dy) not in seen]
        if not options:
            stack.pop()
            continue
        nx, ny = rng.choice(options)
        grid[cy + ny + 1][cx + nx + 1] = '.'
        grid[2 * ny + 1][2 * nx + 1] = '.'
        seen.add((nx, ny))
        stack.append((nx, ny))
    # A few walls knocked through, so that the maze has loops.
    for _ in range(cells_x * cells_y // 12):
        x, y = rng.randrange(1, width - 1), rng.randrange(1, height - 1)
        if (x + y) % 2 == 1:
            grid[y][x] = '.'
    return grid


def open_at(grid, x, y):
    return 0 <= y < len(grid) and 0 <= x < len(grid[0]) and grid[y][x] == '.'


def neighbours(grid, x, y):
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            if dx == 0 and dy == 0:
                continue
            nx, ny = x + dx, y + dy
            if not open_at(grid, nx, ny):
                continue
            if dx != 0 and dy != 0:
                if not (open_at(grid, x + dx, y) and open_at(grid, x, y + dy)):
                    continue
                yield nx, ny, SQRT2
            else:
                yield nx, ny, 1.0


def dijkstra(grid, start):
    dist = {start: 0.0}
    queue = [(0.0, start)]
    while queue:
        d, (x, y) = heapq.heappop(queue)
        if d > dist[(x, y)]:
            continue
        for nx, ny, c in neighbours(grid, x, y):
            nd = d + c
            if nd < dist.get((nx, ny), math.inf):
                dist[(nx, ny)] = nd
                heapq.heappush(queue, (nd, (nx, ny)))
    return dist


def largest_component(grid):
    best = set()
    seen = set()
    for y in range(len(grid)):
        for x in range(len(grid[0])):
            if grid[y][x] != '.' or (x, y) in seen:
                continue
            part = set(dijkstra(grid, (x, y)))
            seen |= part
            if len(part) > len(best):
                best = part
    return best


def write_map(path, grid):
    with open(path, 'w', newline='\n') as f:
        f.write('type octile\nheight %d\nwidth %d\nmap\n' % (len(grid), len(grid[0])))
        for row in grid:
            f.write(''.join(row) + '\n')


def write_scenarios(path, map_name, grid, rng):
    cells = sorted(largest_component(grid))
    rows = []
    while len(rows) < SCENARIOS_PER_MAP:
        start, goal = rng.choice(cells), rng.choice(cells)
        if start == goal:
            continue
        rows.append((start, goal, dijkstra(grid, start)[goal]))
    rows.sort(key=lambda r: r[2])
    with open(path, 'w', newline='\n') as f:
        f.write('version 1\n')
        for i, ((sx, sy), (gx, gy), cost) in enumerate(rows):
            f.write('%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%.8f\n'
                    % (i // 4, map_name, len(grid[0]), len(grid), sx, sy, gx, gy, cost))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'tests/data/nav'
    os.makedirs(out, exist_ok=True)
    rng = random.Random(153)
    maps = [
        ('random10', random_map(rng, 64, 64, 0.10)),
        ('random25', random_map(rng, 64, 64, 0.25)),
        ('random40', random_map(rng, 64, 64, 0.40)),
        ('wide20', random_map(rng, 96, 40, 0.20)),
        ('rooms', rooms_map(rng, 64, 64, 8)),
        ('maze', maze_map(rng, 24, 24)),
    ]
    for name, grid in maps:
        write_map(os.path.join(out, name + '.map'), grid)
        write_scenarios(os.path.join(out, name + '.map.scen'), name + '.map', grid, rng)


if __name__ == '__main__':
    main()
