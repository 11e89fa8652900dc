#!/usr/bin/env python3
"""Checks the games page's chess problem: prints white's mates in one and the key moves that mate
in two against every reply (with -v also each reply and its mates). A position is pieces as a
letter and a square, white in capitals:
    tools/picgen/mate.py "Kc6 Qd1 kc8 pb7"
Castling and en passant are left out, so a position that needs them is not checked here."""
import sys

KNIGHT = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
KING = [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]
ROOK = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
STEPS = {'N': (KNIGHT, False), 'K': (KING, False), 'R': (ROOK, True), 'B': (BISHOP, True), 'Q': (ROOK + BISHOP, True)}


def parse(text):
    return {(ord(tok[1]) - 97, int(tok[2]) - 1): tok[0] for tok in text.split()}


def is_white(piece):
    return piece.isupper()


def attacks(board, square, piece):
    x, y = square
    if piece.upper() == 'P':
        d = 1 if is_white(piece) else -1
        return [(x + 1, y + d), (x - 1, y + d)]
    dirs, slides = STEPS[piece.upper()]
    out = []
    for dx, dy in dirs:
        nx, ny = x + dx, y + dy
        while 0 <= nx < 8 and 0 <= ny < 8:
            out.append((nx, ny))
            if not slides or (nx, ny) in board:
                break
            nx, ny = nx + dx, ny + dy
    return out


def in_check(board, white):
    king = next(s for s, p in board.items() if p == ('K' if white else 'k'))
    return any(is_white(p) != white and king in attacks(board, s, p) for s, p in board.items())


def targets(board, square, piece, white):
    x, y = square
    if piece.upper() != 'P':
        return [t for t in attacks(board, square, piece) if t not in board or is_white(board[t]) != white]
    d = 1 if white else -1
    out = []
    if 0 <= y + d < 8 and (x, y + d) not in board:
        out.append((x, y + d))
        if y == (1 if white else 6) and (x, y + 2 * d) not in board:
            out.append((x, y + 2 * d))
    out += [t for t in attacks(board, square, piece) if t in board and is_white(board[t]) != white]
    return out


def moves(board, white):
    """Legal moves as ((from, to, promotion), board after)."""
    result = []
    for square, piece in list(board.items()):
        if is_white(piece) != white:
            continue
        for t in targets(board, square, piece, white):
            promotions = ['Q', 'R', 'B', 'N'] if piece.upper() == 'P' and t[1] in (0, 7) else [None]
            for promo in promotions:
                after = dict(board)
                del after[square]
                after[t] = (promo if white else promo.lower()) if promo else piece
                if not in_check(after, white):
                    result.append(((square, t, promo), after))
    return result


def name(move, board):
    start, end, promo = move
    piece = board[start].upper()
    sq = lambda s: chr(97 + s[0]) + str(s[1] + 1)
    return ('' if piece == 'P' else piece) + sq(start) + ('x' if end in board else '-') + sq(end) + (promo or '')


def mates_in_one(board):
    return [m for m, after in moves(board, True) if in_check(after, False) and not moves(after, False)]


def main(position, verbose):
    board = parse(position)
    print('mate in one:', [name(m, board) for m in mates_in_one(board)])
    keys = []
    for move, after in moves(board, True):
        replies = moves(after, False)
        if replies and all(mates_in_one(b) for _, b in replies):
            keys.append(name(move, board))
            if verbose:
                for reply, b in replies:
                    print('  ', name(move, board), name(reply, after), '->', [name(m, b) for m in mates_in_one(b)])
    print('keys:', keys)


if __name__ == '__main__':
    main(sys.argv[1], '-v' in sys.argv[2:])
