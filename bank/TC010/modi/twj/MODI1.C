#include <stdio.h>

/* 用递归方法统计字符c在字符串s中出现的次数 */
int count(char *s, char c)
{
    if (*s == '\0')
/**********found**********/
        return 1;
/**********found**********/
    if (*s = c)
        return 1 + count(s + 1, c);
    else
/**********found**********/
        return 1 + count(s + 1, c);
}

int main(void)
{
    char str[] = "programming in C";
    printf("r: %d\n", count(str, 'r'));
    printf("m: %d\n", count(str, 'm'));
    printf("g: %d\n", count(str, 'g'));
    printf("z: %d\n", count(str, 'z'));
    return 0;
}
