#include <stdio.h>

/* 用switch语句把百分制成绩score转换为等级：90分以上为A，80～89为B，70～79为C，60～69为D，60分以下为E */
char fun(int score)
{
    char g;
/**********found**********/
    switch (___1___)
    {
    case 10:
    case 9:
        g = 'A';
/**********found**********/
        ___2___;
    case 8:
        g = 'B';
        break;
    case 7:
        g = 'C';
        break;
    case 6:
        g = 'D';
        break;
/**********found**********/
    ___3___:
        g = 'E';
    }
    return g;
}

int main(void)
{
    int score[8] = {95, 100, 83, 67, 42, 78, 60, 59};
    int i;
    for (i = 0; i < 8; i++)
        printf("%4d:%c", score[i], fun(score[i]));
    printf("\n");
    return 0;
}
